#include "app/ServiceCommand.h"

#include <QDir>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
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

bool isServiceAction(AppInbox::Action action) {
    return action == AppInbox::Action::summarize || action == AppInbox::Action::translate
        || action == AppInbox::Action::send;
}

ServiceCommand::Parsed failure(const QString& error) {
    return {std::nullopt, error};
}

std::optional<QString> readText(QIODevice& input) {
    const QByteArray bytes = input.read(ServiceCommand::maxTextBytes + 1);
    if (bytes.size() > ServiceCommand::maxTextBytes)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}
}

namespace ServiceCommand {

bool isServiceCommand(const QStringList& arguments) {
    return arguments.size() >= 2 && actionOfOption(arguments.at(1)).has_value();
}

Parsed parse(const QStringList& arguments, const QString& workingFolder, QIODevice& input) {
    if (!isServiceCommand(arguments))
        return failure(QStringLiteral("expected --summarize, --translate or --send"));
    const AppInbox::Action action = *actionOfOption(arguments.at(1));
    const QStringList operands = arguments.mid(2);
    if (operands.contains(QStringLiteral("-"))) {
        if (operands.size() > 1)
            return failure(QStringLiteral("\"-\" (text from standard input) cannot be mixed with files"));
        const std::optional<QString> text = readText(input);
        if (!text)
            return failure(QStringLiteral("the text on standard input is longer than 1 MiB"));
        return {AppInbox::Item{.action = action, .text = *text}, {}};
    }
    QList<QUrl> files;
    const QDir base(workingFolder);
    for (const QString& operand : operands)
        files.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(operand))));
    return {AppInbox::Item{.action = action, .files = files}, {}};
}

QByteArray encode(const AppInbox::Item& request) {
    QJsonArray files;
    for (const QUrl& file : request.files)
        files.append(file.toString(QUrl::FullyEncoded));
    const QJsonObject message{{serviceKey, AppInbox::toString(request.action)}, {textKey, request.text}, {filesKey, files}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

std::optional<AppInbox::Item> decode(const QString& line) {
    if (!line.startsWith(u'{'))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    const QJsonObject message = document.object();
    const std::optional<AppInbox::Action> action = AppInbox::actionFromString(message.value(serviceKey).toString());
    if (!document.isObject() || !action || !isServiceAction(*action) || !message.value(textKey).isString()
        || !message.value(filesKey).isArray())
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
