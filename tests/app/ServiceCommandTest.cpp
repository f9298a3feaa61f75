/*
 * Follows a command-line service request from its arguments to the line that carries it to the
 * running app. `parse` turns an option, file names and piped bytes into an inbox item or an error
 * text. `refusal` and `textlessDocument` then look for reasons not to hand that item over, and
 * `encode` and `decode` take it across and back. Reading standard input is tested on a real pipe
 * with a writer thread, since a memory buffer has no pauses between pieces. The refusal tests work
 * on files in a scratch folder, while parsing and encoding are given paths that need not exist.
 */
#include "app/ServiceCommand.h"
#include "app/StandardInput.h"

#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "support/Word97File.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Puts the program name in front of the operands, as in a real argument list, and lets a memory
// buffer stand for standard input. Relative names are resolved against the fixed folder passed
// here, so the results do not depend on where the tests run.
ServiceCommand::Parsed parse(const QStringList& operands, const QByteArray& input = {}) {
    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    return ServiceCommand::parse(QStringList{QStringLiteral("velmora")} + operands, QStringLiteral("/home/anna/Dokument"),
                                 buffer);
}

// The path is read as UTF-8 so that names such as `/tmp/ä.txt` come out right.
QUrl file(const char* path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}
}

// The match is exact: the spelling `--summarise` and the bare word `summarize` do not count, nor
// do a URL or a lone dash. A list holding just the program name must give false rather than read
// past its end.
TEST(ServiceCommand, OnlyTheThreeServiceOptionsAreServiceCommands) {
    for (const char* option : {"--summarize", "--translate", "--send"})
        EXPECT_TRUE(ServiceCommand::isServiceCommand({QStringLiteral("velmora"), QString::fromLatin1(option)})) << option;
    for (const char* other : {"summarize", "velmora://ask", "--summarise", "--to", "-"})
        EXPECT_FALSE(ServiceCommand::isServiceCommand({QStringLiteral("velmora"), QString::fromLatin1(other)})) << other;
    EXPECT_FALSE(ServiceCommand::isServiceCommand({QStringLiteral("velmora")}));
}

TEST(ServiceCommand, FilesBecomeAbsoluteFileUrlsInTheirOrder) {
    // One name of each kind: `b.pdf` lands in the working folder `/home/anna/Dokument`, `../a
    // b.txt` climbs out of it to `/home/anna/a b.txt` with the `..` resolved and the blank kept,
    // and `/tmp/c.docx` is absolute already and stays as it is.
    const ServiceCommand::Parsed parsed =
        parse({QStringLiteral("--send"), QStringLiteral("b.pdf"), QStringLiteral("../a b.txt"), QStringLiteral("/tmp/c.docx")});
    ASSERT_TRUE(parsed.request.has_value()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.request->action, AppInbox::Action::send);
    EXPECT_EQ(parsed.request->files,
              (QList<QUrl>{file("/home/anna/Dokument/b.pdf"), file("/home/anna/a b.txt"), file("/tmp/c.docx")}));
    EXPECT_TRUE(parsed.request->text.isEmpty());
}

// `echo … | velmora --send -` left the line end echo writes as an empty line in the input:
// the one final line end goes, the text's own blanks and line breaks stay.
TEST(ServiceCommand, ADashTakesStandardInputLessItsFinalLineEnd) {
    struct Case {
        QByteArray piped;
        QString text;
    };
    // A line end is `\n` or `\r\n`, and the latter goes as a whole. Two line ends in a row lose
    // just the last, so `line\n\n` becomes `line\n`. A carriage return with no `\n` after it is
    // part of the text and stays.
    const Case cases[] = {
        {"  Hej världen \n", QStringLiteral("  Hej världen ")},
        {"Erste Zeile\nzweite Zeile\n", QStringLiteral("Erste Zeile\nzweite Zeile")},
        {"from a Windows editor\r\n", QStringLiteral("from a Windows editor")},
        {"a paragraph, then a blank line\n\n", QStringLiteral("a paragraph, then a blank line\n")},
        {"printf without a line end", QStringLiteral("printf without a line end")},
        {"ends in a carriage return\r", QStringLiteral("ends in a carriage return\r")},
    };
    for (const Case& c : cases) {
        const ServiceCommand::Parsed parsed = parse({QStringLiteral("--translate"), QStringLiteral("-")}, c.piped);
        ASSERT_TRUE(parsed.request.has_value()) << c.piped.toStdString();
        EXPECT_EQ(parsed.request->action, AppInbox::Action::translate);
        EXPECT_EQ(parsed.request->text, c.text) << c.piped.toStdString();
        EXPECT_TRUE(parsed.request->files.isEmpty());
    }
    // A whole MiB of text is taken with the line end that ends it.
    QByteArray longest(ServiceCommand::maxTextBytes, 'a');
    // `maxTextBytes` + 1 bytes are piped in here, yet the request is accepted: the cap holds for
    // the text without its final line end. The same number of bytes with no line end is refused in
    // `WrongArgumentsGiveNoRequest`.
    EXPECT_EQ(parse({QStringLiteral("--send"), QStringLiteral("-")}, longest + '\n').request->text.size(),
              ServiceCommand::maxTextBytes);
}

// A Word file piped in was refused as "a kind of file I can't read" while the same file given by
// name, or piped to `velmora summarize -`, was read.
TEST(ServiceCommand, AWordDocumentPipedInGivesItsText) {
    QFile docx(TestEnvironment::fixturePath(QStringLiteral("documents/lovely.docx")));
    ASSERT_TRUE(docx.open(QIODevice::ReadOnly));
    struct Case {
        const char* what;
        QByteArray input;
        QString textStart;
    };
    // The two Word formats differ entirely as bytes, a zip archive and the older binary file, so
    // each needs its own case. Only the start of the text is compared.
    const Case cases[] = {
        {"docx", docx.readAll(), QStringLiteral("I love word documents. They are lovely.")},
        {"Word 97", Word97File::withText(QStringLiteral("Die Wale singen im Nordmeer.")), QStringLiteral("Die Wale singen im Nordmeer.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* option : {"--send", "--summarize"}) {
            const ServiceCommand::Parsed parsed = parse({QString::fromLatin1(option), QStringLiteral("-")}, c.input);
            ASSERT_TRUE(parsed.request.has_value()) << parsed.error.toStdString();
            EXPECT_TRUE(parsed.request->text.startsWith(c.textStart)) << parsed.request->text.left(80).toStdString();
            // The extracted text has to pass the later check too, which turns away piped input
            // that looks like a program.
            EXPECT_EQ(ServiceCommand::refusal(*parsed.request), std::nullopt);
        }
    }
}

TEST(ServiceCommand, WrongArgumentsGiveNoRequest) {
    const QByteArray tooLong(ServiceCommand::maxTextBytes + 1, 'a');
    QStringList tooMany{QStringLiteral("--send")};
    // The loop runs up to and including `maxFiles`, which makes one name too many.
    for (int index = 0; index <= ServiceCommand::maxFiles; ++index)
        tooMany.append(QStringLiteral("f%1.txt").arg(index));
    struct Case {
        QStringList operands;
        QByteArray input;
    };
    // A dash goes with neither a file nor a second dash. An option with no operand is wrong even
    // when text waits on standard input: that input is taken only when the dash asks for it.
    const Case cases[] = {
        {{QStringLiteral("--send"), QStringLiteral("-"), QStringLiteral("a.txt")}, "text"},
        {{QStringLiteral("--send"), QStringLiteral("-"), QStringLiteral("-")}, "text"},
        {{QStringLiteral("--send"), QStringLiteral("-")}, tooLong},
        {{QStringLiteral("summarize")}, {}},
        {{QStringLiteral("--summarize")}, {}},
        {{QStringLiteral("--send")}, "text on standard input, but no -"},
        {tooMany, {}},
    };
    for (const Case& c : cases) {
        const ServiceCommand::Parsed parsed = parse(c.operands, c.input);
        EXPECT_FALSE(parsed.request.has_value()) << c.operands.join(u' ').toStdString();
        // A missing request must come with a reason, as the caller has nothing else to show the
        // user.
        EXPECT_FALSE(parsed.error.isEmpty()) << c.operands.join(u' ').toStdString();
    }
    // One name fewer is exactly `maxFiles`, and that is still allowed.
    tooMany.removeLast();
    EXPECT_EQ(parse(tooMany).request->files.size(), ServiceCommand::maxFiles);
}

// A selection piped in arrives in pieces as the writer makes them; all of them are read, and
// more than the cap is refused rather than cut.
TEST(StandardInput, ReadsAPipeToItsEndAcrossPauses) {
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        StandardInput::Read read;
    };
    // A megabyte here is 1024 × 1024 = 1,048,576 bytes, the same as the cap. The second case
    // splits it into 700,000 and 348,576 bytes, which must join to the whole. One byte more gives
    // no bytes at all, not the first megabyte.
    const QByteArray megabyte(1024 * 1024, 'x');
    const Case cases[] = {
        {"two lines a pause apart", {"first\n", "second\n"}, {"first\nsecond\n"}},
        {"exactly the cap", {megabyte.first(700000), megabyte.sliced(700000)}, {megabyte}},
        {"one byte more", {megabyte, "y"}, {{}, true, false}},
        {"two megabytes", {megabyte, megabyte}, {{}, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // The writer needs its own thread: a pipe holds far less than a megabyte, so writing
        // blocks until someone reads, and a single thread would wait for itself. `c` is captured
        // by reference, which holds because the thread is joined before the loop moves on.
        std::thread writer([&c, end = ends[1]] {
            for (const QByteArray& piece : c.pieces) {
                // `write` may take only part of a piece, so the loop goes on from what has been
                // written. A result of -1 counts as no progress and the write is tried again.
                for (qsizetype done = 0; done < piece.size();)
                    done += std::max<ssize_t>(0, ::write(end, piece.constData() + done, size_t(piece.size() - done)));
                // During the pause the pipe is empty but still open. A reader that took this for
                // the end would return `first\n` alone; the end comes only when the writer closes
                // its side.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ::close(end);
        });
        QFile input;
        // `AutoCloseHandle` gives the read end to `input`, so `input.close()` below closes the
        // descriptor and nothing else may.
        ASSERT_TRUE(input.open(ends[0], QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle));
        const StandardInput::Read read = StandardInput::readAll(input, ServiceCommand::maxTextBytes);
        // Emptying the pipe comes before closing it and before the join. Closing first could end
        // the test process with SIGPIPE while the writer still writes, and joining first could
        // wait forever on a writer blocked by a full pipe.
        while (!input.read(64 * 1024).isEmpty()) {
            // what is left lets the writer finish
        }
        input.close();
        writer.join();
        EXPECT_EQ(read.bytes, c.read.bytes);
        EXPECT_EQ(read.tooLarge, c.read.tooLarge);
        // Too much input is an outcome of its own and is not reported as a read error.
        EXPECT_FALSE(read.failed);
    }
}

// The command line says at once why a request would come to nothing in the chat: a file it
// cannot attach, or no text at all.
TEST(ServiceCommand, RequestsTheChatWouldRefuseAreRefusedBeforeHandingOver) {
    ScratchFolder folder;
    folder.write(QStringLiteral("notiz.txt"), "Eine Notiz.");
    // The length is given because the bytes contain zeros, at which a plain string would end: 8
    // bytes of PNG signature, 4 of chunk length and 4 of chunk name make 16. This beginning of a
    // picture is enough for `refusal` to let it pass.
    folder.write(QStringLiteral("bild.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    folder.write(QStringLiteral("empty.txt"), "");
    // The no-break space counts as blank like the others, so this file has no text.
    folder.write(QStringLiteral("blank.md"), " \n\u00A0\n\t");
    folder.write(QStringLiteral("kurz.txt"), " a ");
    QDir().mkpath(folder.path(QStringLiteral("Ordner")));
    // Opening a named pipe for reading waits until someone writes to it, and nobody does here.
    // `refusal` has to tell what `rohr` is without such an open, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path(QStringLiteral("rohr"))).constData(), 0600), 0);
    const auto request = [&](const QStringList& names, const QString& text = {}) {
        AppInbox::Item item{.action = AppInbox::Action::send, .text = text};
        for (const QString& name : names)
            item.files.append(QUrl::fromLocalFile(folder.path(name)));
        return item;
    };
    struct Case {
        AppInbox::Item request;
        std::optional<QString> refusal;
    };
    // `std::nullopt` means the request may go ahead. One bad file among good ones refuses the
    // whole request and is the one named. The program bytes are 24 repeated 40 times, 960 in all;
    // the table after them shows that tabs, carriage returns and a form feed do not make a text
    // unreadable.
    const Case cases[] = {
        {request({QStringLiteral("notiz.txt"), QStringLiteral("bild.png")}), std::nullopt},
        {request({}, QStringLiteral("Hallo")), std::nullopt},
        {request({QStringLiteral("notiz.txt"), QStringLiteral("rohr")}),
         QStringLiteral("“rohr” is not a file but something like a pipe or a device")},
        {request({QStringLiteral("Ordner")}), QStringLiteral("“Ordner” is a folder; please attach the files in it one by one")},
        {request({QStringLiteral("fehlt.pdf")}), QStringLiteral("“fehlt.pdf” does not exist")},
        // The loader attaches a text file of blanks, which left an empty chip in the chat.
        {request({QStringLiteral("notiz.txt"), QStringLiteral("empty.txt")}), QStringLiteral("--send empty.txt: the text is empty")},
        {request({QStringLiteral("blank.md")}), QStringLiteral("--send blank.md: the text is empty")},
        {AppInbox::Item{.action = AppInbox::Action::summarize, .files = {QUrl::fromLocalFile(folder.path(QStringLiteral("empty.txt")))}},
         QStringLiteral("--summarize empty.txt: the text is empty")},
        {request({QStringLiteral("kurz.txt")}), std::nullopt},
        {request({}), QStringLiteral("--send: the text is empty")},
        {request({}, QStringLiteral(" \n\u00A0\t")), QStringLiteral("--send: the text is empty")},
        {AppInbox::Item{.action = AppInbox::Action::translate, .text = QStringLiteral("\n")},
         QStringLiteral("--translate: the text is empty")},
        // A program piped in, as the loader would refuse it as a file.
        {request({}, QString::fromUtf8(QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24).repeated(40))),
         QStringLiteral("standard input: I can't read this kind of file; I read text, PDF, Word, OpenDocument text, RTF, "
                        "CSV and picture files")},
        {request({}, QStringLiteral("Spalte\tWert\r\nPreis\t12,50\f\n")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.text.toStdString());
        EXPECT_EQ(ServiceCommand::refusal(c.request), c.refusal);
    }
}

// The loader attaches an empty text file, so an empty or blank one was handed over and left an
// empty chip; `velmora translate` of the same file says the text is empty.
TEST(ServiceCommand, AnEmptyOrBlankTextFileGivesNoTextToSummariseOrTranslate) {
    const UiLanguage english(Lang::en);
    ScratchFolder folder;
    folder.write(QStringLiteral("empty.txt"), "");
    folder.write(QStringLiteral("blank.txt"), " \n\n\t  \r\n");
    folder.write(QStringLiteral("notiz.txt"), "Eine Notiz.");
    const auto request = [&](AppInbox::Action action, const QStringList& names) {
        AppInbox::Item item{.action = action};
        for (const QString& name : names)
            item.files.append(QUrl::fromLocalFile(folder.path(name)));
        // `textlessDocument` gives a task rather than a result, so the helper waits for it and
        // returns the reason, or nothing when each file has text.
        return TestTasks::wait(ServiceCommand::textlessDocument(item));
    };
    using Action = AppInbox::Action;
    EXPECT_EQ(request(Action::translate, {QStringLiteral("empty.txt")}), QStringLiteral("--translate empty.txt: the text is empty"));
    // The first file has text and the second is blank: one textless file is enough, and the
    // message names that one.
    EXPECT_EQ(request(Action::summarize, {QStringLiteral("notiz.txt"), QStringLiteral("blank.txt")}),
              QStringLiteral("--summarize blank.txt: the text is empty"));
    EXPECT_EQ(request(Action::summarize, {QStringLiteral("notiz.txt")}), std::nullopt);
    // A file only to be attached is not read here; `refusal` judges it.
    EXPECT_EQ(request(Action::send, {QStringLiteral("empty.txt")}), std::nullopt);
}

TEST(ServiceCommand, ARequestCrossesTheSocketAsOneLineAndBack) {
    // The text holds what could break a one-line message: a line break, quotes, a backslash, and
    // `%2`, which `QString::arg` would take for a placeholder.
    const AppInbox::Item request{.action = AppInbox::Action::send,
                                 .text = QStringLiteral("Zeile 1\nZeile 2 \"zitiert\" \\ %2"),
                                 .files = {}};
    const QByteArray line = ServiceCommand::encode(request);
    // A line break ends a message on the socket, so one left unescaped would cut the request in
    // two.
    EXPECT_FALSE(line.contains('\n'));
    const std::optional<AppInbox::Item> back = ServiceCommand::decode(QString::fromUtf8(line));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->action, request.action);
    EXPECT_EQ(back->text, request.text);

    // In a URL a bare `#` starts the fragment, so `Bericht 2025 #1.pdf` would lose its end if the
    // path were not encoded. The blank and the `ä` must survive as well.
    const AppInbox::Item files{.action = AppInbox::Action::summarize,
                               .text = {},
                               .files = {file("/home/anna/Bericht 2025 #1.pdf"), file("/tmp/ä.txt")}};
    const std::optional<AppInbox::Item> filesBack = ServiceCommand::decode(QString::fromUtf8(ServiceCommand::encode(files)));
    ASSERT_TRUE(filesBack.has_value());
    EXPECT_EQ(filesBack->files, files.files);
}

// Only the three services come this way, and only with files on this machine; anything else
// is left to the URL handling (which ignores what is not of our scheme).
TEST(ServiceCommand, LinesThatAreNoServiceRequestDecodeToNothing) {
    const char* lines[] = {
        "velmora://ask",
        "",
        "{",
        "{\"service\":\"ask\",\"text\":\"\",\"files\":[]}",
        "{\"service\":\"scan\",\"text\":\"\",\"files\":[]}",
        "{\"service\":\"Send\",\"text\":\"\",\"files\":[]}",
        "{\"service\":\"send\",\"text\":3,\"files\":[]}",
        "{\"service\":\"send\",\"text\":\"\"}",
        "{\"service\":\"send\",\"text\":\"\",\"files\":[\"https://example.com/a.pdf\"]}",
        "{\"service\":\"send\",\"text\":\"\",\"files\":[\"file://server/share/a.pdf\"]}",
        "{\"service\":\"send\",\"text\":\"\",\"files\":[7]}",
        "[\"send\"]",
    };
    for (const char* line : lines)
        EXPECT_FALSE(ServiceCommand::decode(QString::fromUtf8(line)).has_value()) << line;

    // `maxFiles` holds on this side too, since a line may come from a program that never went
    // through `parse`. Exactly `maxFiles` files come back, and one more makes the whole request
    // void instead of shortening its list.
    AppInbox::Item many{.action = AppInbox::Action::send};
    for (int index = 0; index < ServiceCommand::maxFiles; ++index)
        many.files.append(QUrl::fromLocalFile(QStringLiteral("/tmp/%1.txt").arg(index)));
    EXPECT_TRUE(ServiceCommand::decode(QString::fromUtf8(ServiceCommand::encode(many))).has_value());
    many.files.append(QUrl::fromLocalFile(QStringLiteral("/tmp/one-more.txt")));
    EXPECT_FALSE(ServiceCommand::decode(QString::fromUtf8(ServiceCommand::encode(many))).has_value());
}
