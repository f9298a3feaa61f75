/*
 * Turns a service option on the command line into an inbox request, and carries such a request
 * between two starts of the app as one line of JSON. parse builds the request from file operands
 * or from standard input and reports wrong arguments as a text instead. refusal judges text and
 * files without loading the attachments, while textlessDocument loads the files one after another
 * and so runs as a coroutine. encode and decode are a pair over the same three keys, and decode
 * checks everything again because a line may come from any sender.
 */
#include "app/ServiceCommand.h"

#include "app/CommandLineText.h"
#include "app/StandardInput.h"
#include "documents/AttachmentLimits.h"
#include "documents/AttachmentLoader.h"
#include "documents/ChatAttachment.h"
#include "documents/DocumentReader.h"
#include "engine/Lang.h"
#include "platform/text/TextFold.h"

#include <QDir>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The keys of the JSON line. The sending and the receiving process both use them, so a changed
// name breaks the hand-over between two starts that do not share it.
const QString serviceKey = QStringLiteral("service");
const QString textKey = QStringLiteral("text");
const QString filesKey = QStringLiteral("files");

std::optional<AppInbox::Action> actionOfOption(const QString& option) {
    if (option == QLatin1String("--summarize"))
        return AppInbox::Action::summarize;
    if (option == QLatin1String("--translate"))
        return AppInbox::Action::translate;
    if (option == QLatin1String("--send"))
        return AppInbox::Action::send;
    return std::nullopt;
}

// decode needs this besides actionFromString: a word that names an inbox action is accepted only
// when it is also one of the three services.
bool isServiceAction(AppInbox::Action action) {
    return action == AppInbox::Action::summarize || action == AppInbox::Action::translate
        || action == AppInbox::Action::send;
}

ServiceCommand::Parsed failure(const QString& error) {
    return {std::nullopt, error};
}

ServiceCommand::Parsed refusedInput(AttachmentLoadError::Case why) {
    return failure(CommandLineText::refusedStandardInput(AttachmentLoadError(why, {})));
}

ServiceCommand::Parsed textTooLong() {
    return failure(Lang::t(QStringLiteral("Der Text auf der Standardeingabe ist länger als 1 MiB."),
                           QStringLiteral("the text on standard input is longer than 1 MiB"),
                           QStringLiteral("texten på standard in är längre än 1 MiB")));
}

// A Word or OpenDocument file piped in is read as from its file, as `velmora summarize -`
// reads it: its text is the request's. None for bytes that are no such document.
std::optional<ServiceCommand::Parsed> documentRequest(AppInbox::Action action, const QByteArray& bytes) {
    // The bytes decide what the input is, since piped data has no file name. An empty result here
    // means "not a document" and lets textRequest go on with plain text; a document that fails
    // further down comes back as an error instead.
    const std::optional<QString> extension = DocumentReader::contentExtension(bytes);
    if (!extension || !DocumentReader::extensions().contains(*extension))
        return std::nullopt;
    // The reader is given a made-up file name that carries the detected extension, such as
    // stdin.docx.
    const std::optional<DocumentReader::Result> read =
        DocumentReader::read(bytes, QUrl::fromLocalFile(QStringLiteral("stdin.") + *extension));
    // The pointer looks into `read`, so it is valid only as long as that variable lives. It is
    // null both when nothing was read and when the result holds something other than text.
    const QString* text = read ? std::get_if<QString>(&*read) : nullptr;
    if (!text)
        return refusedInput(AttachmentLoadError::Case::unreadable);
    const QString trimmed = TextFold::trimmedWhitespace(*text);
    if (trimmed.isEmpty())
        return refusedInput(AttachmentLoadError::Case::noText);
    // The limit counts the extracted text in UTF-8, not the piped file: 600000 letters "ä" make
    // 1200000 bytes and are refused, while a larger file with little text passes.
    if (trimmed.toUtf8().size() > ServiceCommand::maxTextBytes)
        return textTooLong();
    return ServiceCommand::Parsed{AppInbox::Item{.action = action, .text = trimmed}, {}};
}

// `echo … |` and most programs end what they write with a line end, which is no line the user
// typed: it would wait as an empty line in the input. Inner line breaks are the text's own.
QByteArray withoutFinalLineEnd(QByteArray bytes) {
    // Takes off one line end at most: "a\r\n" becomes "a", and "a\n\n" becomes "a\n".
    if (bytes.endsWith('\n'))
        bytes.chop(bytes.endsWith("\r\n") ? 2 : 1);
    return bytes;
}

ServiceCommand::Parsed textRequest(AppInbox::Action action, QIODevice& input) {
    // Up to the size of a file the chat attaches: a document may be larger than its text.
    const StandardInput::Read read = StandardInput::readAll(input, AttachmentLimits::maxFileBytes);
    if (read.failed)
        return refusedInput(AttachmentLoadError::Case::unreadable);
    if (std::optional<ServiceCommand::Parsed> document = documentRequest(action, read.bytes))
        return std::move(*document);
    // Stripped before it is measured, so a text of exactly 1048576 bytes followed by a line end
    // still passes.
    const QByteArray text = withoutFinalLineEnd(read.bytes);
    if (read.tooLarge || text.size() > ServiceCommand::maxTextBytes)
        return textTooLong();
    return {AppInbox::Item{.action = action, .text = QString::fromUtf8(text)}, {}};
}
}

namespace ServiceCommand {

bool isServiceCommand(const QStringList& arguments) {
    return arguments.size() >= 2 && actionOfOption(arguments.at(1)).has_value();
}

Parsed parse(const QStringList& arguments, const QString& workingFolder, QIODevice& input) {
    // Makes the dereference and the at(1) below valid for a caller that did not ask
    // isServiceCommand first.
    if (!isServiceCommand(arguments))
        return failure(QStringLiteral("expected --summarize, --translate or --send"));
    const AppInbox::Action action = *actionOfOption(arguments.at(1));
    const QStringList operands = arguments.mid(2);
    if (operands.isEmpty())
        return failure(Lang::t(arguments.at(1) + QStringLiteral(" braucht Dateien oder - für Text von der Standardeingabe."),
                               arguments.at(1) + QStringLiteral(" needs files, or - for text from standard input"),
                               arguments.at(1) + QStringLiteral(" behöver filer, eller - för text från standard in")));
    // Looked for at every position and before the number of files is checked. A second "-" is
    // refused as a mixture too, because the input can be read to its end only once.
    if (operands.contains(QStringLiteral("-"))) {
        if (operands.size() > 1)
            return failure(Lang::t(QStringLiteral("»-« (Text von der Standardeingabe) lässt sich nicht mit Dateien mischen."),
                                   QStringLiteral("\"-\" (text from standard input) cannot be mixed with files"),
                                   QStringLiteral("\"-\" (text från standard in) kan inte blandas med filer")));
        return textRequest(action, input);
    }
    if (operands.size() > maxFiles)
        return failure(Lang::t(QStringLiteral("Höchstens %1 Dateien auf einmal, hier sind es %2."),
                               QStringLiteral("at most %1 files at a time, these are %2"),
                               QStringLiteral("högst %1 filer åt gången, här är det %2"))
                           .arg(maxFiles)
                           .arg(operands.size()));
    QList<QUrl> files;
    const QDir base(workingFolder);
    // A running app has its own working folder, so relative paths are resolved here: with /home/a
    // as the folder, ../b.txt becomes /home/b.txt. An absolute operand keeps its place. Whether
    // the file exists is left to refusal.
    for (const QString& operand : operands)
        files.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(operand))));
    return {AppInbox::Item{.action = action, .files = files}, {}};
}

std::optional<QString> refusal(const AppInbox::Item& request) {
    // Blank text is refused only when there are no files; a request made of files has an empty
    // text by nature.
    if (request.files.isEmpty() && TextFold::trimmedWhitespace(request.text).isEmpty())
        return CommandLineText::emptyText(QStringLiteral("--") + AppInbox::toString(request.action));
    // The text comes from standard input; a program's bytes would fill the input with garbage.
    if (AttachmentLoader::looksBinary(request.text.toUtf8()))
        return CommandLineText::refusedStandardInput(AttachmentLoadError(AttachmentLoadError::Case::notText, {}));
    // Stops at the first file that cannot go, so the message names one file even if several are
    // bad.
    for (const QUrl& file : request.files) {
        if (const std::optional<AttachmentLoadError> refused = AttachmentLoader::refusal(file.toLocalFile()))
            return CommandLineText::refusedFile(*refused);
        // The chat would show it as an attachment with nothing in it.
        if (AttachmentLoader::isBlankText(file.toLocalFile()))
            return CommandLineText::emptyText(QStringLiteral("--") + AppInbox::toString(request.action) + u' '
                                              + file.fileName());
    }
    return std::nullopt;
}

// Takes the request by value: the coroutine goes on after its caller has returned to the event
// loop, when a reference could already dangle.
QCoro::Task<std::optional<QString>> textlessDocument(AppInbox::Item request) {
    if (request.action != AppInbox::Action::summarize && request.action != AppInbox::Action::translate)
        co_return std::nullopt;
    const QString command = QStringLiteral("--") + AppInbox::toString(request.action);
    for (const QUrl& file : request.files) {
        try {
            auto loading = ChatAttachment::load(file);
            // Waiting inside the try block matters, because an error thrown while loading comes
            // out at the co_await. The attachment is dropped before the next file is loaded, so
            // this loop holds one at a time.
            const ChatAttachment attachment = co_await loading;
            // The loader attaches an empty text file; there is nothing in it to summarise.
            if (attachment.kind == ChatAttachment::Kind::text && TextFold::trimmedWhitespace(attachment.text).isEmpty())
                co_return CommandLineText::emptyText(command + u' ' + file.fileName());
        } catch (const AttachmentLoadError& error) {
            co_return CommandLineText::refusedFile(error);
        }
    }
    co_return std::nullopt;
}

QByteArray encode(const AppInbox::Item& request) {
    QJsonArray files;
    // Full encoding writes a space as %20 and leaves no character that the strict parsing in
    // decode would reject.
    for (const QUrl& file : request.files)
        files.append(file.toString(QUrl::FullyEncoded));
    const QJsonObject message{{serviceKey, AppInbox::toString(request.action)}, {textKey, request.text}, {filesKey, files}};
    // Compact JSON has no line breaks of its own and writes those in the text as \n escapes, so a
    // text of many lines still travels as one line.
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

std::optional<AppInbox::Item> decode(const QString& line) {
    // No URL starts with a brace, so ordinary URLs are turned away before any JSON is parsed.
    if (!line.startsWith(u'{'))
        return std::nullopt;
    // Broken JSON gives a null document and from it an empty object, so reading the fields is
    // harmless and the checks below turn the line away.
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    const QJsonObject message = document.object();
    const std::optional<AppInbox::Action> action = AppInbox::actionFromString(message.value(serviceKey).toString());
    if (!document.isObject() || !action || !isServiceAction(*action) || !message.value(textKey).isString()
        || !message.value(filesKey).isArray() || message.value(filesKey).toArray().size() > maxFiles)
        return std::nullopt;
    QList<QUrl> files;
    for (const QJsonValue& value : message.value(filesKey).toArray()) {
        const QUrl file(value.toString(), QUrl::StrictMode);
        // Only files on this machine: nothing else may be read as an attachment.
        if (!value.isString() || !file.isLocalFile() || !file.host().isEmpty())
            return std::nullopt;
        files.append(file);
    }
    return AppInbox::Item{.action = *action, .text = message.value(textKey).toString(), .files = files};
}

}
