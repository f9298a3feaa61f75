#include "app/ServiceCommand.h"

#include "support/QtPrinters.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
ServiceCommand::Parsed parse(const QStringList& operands, const QByteArray& input = {}) {
    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    return ServiceCommand::parse(QStringList{QStringLiteral("velmora")} + operands, QStringLiteral("/home/anna/Dokument"),
                                 buffer);
}

QUrl file(const char* path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}
}

TEST(ServiceCommand, OnlyTheThreeServiceOptionsAreServiceCommands) {
    for (const char* option : {"--summarize", "--translate", "--send"})
        EXPECT_TRUE(ServiceCommand::isServiceCommand({QStringLiteral("velmora"), QString::fromLatin1(option)})) << option;
    for (const char* other : {"summarize", "velmora://ask", "--summarise", "--to", "-"})
        EXPECT_FALSE(ServiceCommand::isServiceCommand({QStringLiteral("velmora"), QString::fromLatin1(other)})) << other;
    EXPECT_FALSE(ServiceCommand::isServiceCommand({QStringLiteral("velmora")}));
}

TEST(ServiceCommand, FilesBecomeAbsoluteFileUrlsInTheirOrder) {
    const ServiceCommand::Parsed parsed =
        parse({QStringLiteral("--send"), QStringLiteral("b.pdf"), QStringLiteral("../a b.txt"), QStringLiteral("/tmp/c.docx")});
    ASSERT_TRUE(parsed.request.has_value()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.request->action, AppInbox::Action::send);
    EXPECT_EQ(parsed.request->files,
              (QList<QUrl>{file("/home/anna/Dokument/b.pdf"), file("/home/anna/a b.txt"), file("/tmp/c.docx")}));
    EXPECT_TRUE(parsed.request->text.isEmpty());
}

TEST(ServiceCommand, ADashTakesStandardInputAsItIs) {
    const ServiceCommand::Parsed parsed = parse({QStringLiteral("--translate"), QStringLiteral("-")}, "  Hej världen \n");
    ASSERT_TRUE(parsed.request.has_value());
    EXPECT_EQ(parsed.request->action, AppInbox::Action::translate);
    EXPECT_EQ(parsed.request->text, QStringLiteral("  Hej världen \n"));
    EXPECT_TRUE(parsed.request->files.isEmpty());
}

// Like a service called on an empty selection: a request of the action, with nothing in it.
TEST(ServiceCommand, NoOperandsGiveAnEmptyRequest) {
    const ServiceCommand::Parsed parsed = parse({QStringLiteral("--summarize")});
    ASSERT_TRUE(parsed.request.has_value());
    EXPECT_EQ(parsed.request->action, AppInbox::Action::summarize);
    EXPECT_TRUE(parsed.request->text.isEmpty());
    EXPECT_TRUE(parsed.request->files.isEmpty());
}

TEST(ServiceCommand, WrongArgumentsGiveNoRequest) {
    const QByteArray tooLong(ServiceCommand::maxTextBytes + 1, 'a');
    struct Case {
        QStringList operands;
        QByteArray input;
    };
    const Case cases[] = {
        {{QStringLiteral("--send"), QStringLiteral("-"), QStringLiteral("a.txt")}, "text"},
        {{QStringLiteral("--send"), QStringLiteral("-"), QStringLiteral("-")}, "text"},
        {{QStringLiteral("--send"), QStringLiteral("-")}, tooLong},
        {{QStringLiteral("summarize")}, {}},
    };
    for (const Case& c : cases) {
        const ServiceCommand::Parsed parsed = parse(c.operands, c.input);
        EXPECT_FALSE(parsed.request.has_value()) << c.operands.join(u' ').toStdString();
        EXPECT_FALSE(parsed.error.isEmpty()) << c.operands.join(u' ').toStdString();
    }
}

TEST(ServiceCommand, ARequestCrossesTheSocketAsOneLineAndBack) {
    const AppInbox::Item request{.action = AppInbox::Action::send,
                                 .text = QStringLiteral("Zeile 1\nZeile 2 \"zitiert\" \\ %2"),
                                 .files = {}};
    const QByteArray line = ServiceCommand::encode(request);
    EXPECT_FALSE(line.contains('\n'));
    const std::optional<AppInbox::Item> back = ServiceCommand::decode(QString::fromUtf8(line));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->action, request.action);
    EXPECT_EQ(back->text, request.text);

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
}
