/*
 * Checks how a generated file is handed to the mail program through xdg-email. Composing writes
 * the file to the temporary folder and then starts the command with the subject and the
 * attachment; the result is nullopt on success or a German message on failure. A shell script
 * placed on the PATH takes the command's part, so the tests see the exact arguments and choose the
 * exit code.
 */
#include "documents/Mailer.h"
#include "platform/store/DataFolder.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A stand-in xdg-email first on the PATH: it writes each argument on its own line and
// ends with the exit code the test chose.
class MailerTest : public ::testing::Test {
protected:
    // The PATH belongs to the whole process, so it is saved before a test can change it and put
    // back afterwards.
    MailerTest() : savedPath(qgetenv("PATH")) {}
    ~MailerTest() override { qputenv("PATH", savedPath); }

    void installStandIn(int exitCode) {
        // The line on standard error is there to be found again in the failure message.
        const QByteArray script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                  bin.path(u"arguments"_s).toUtf8() + "'\necho 'no mail client' >&2\nexit " +
                                  QByteArray::number(exitCode) + "\n";
        bin.write(u"xdg-email"_s, script);
        // Without the execute permission the script would not be found as a command.
        QFile::setPermissions(bin.path(u"xdg-email"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.path().toUtf8() + ":" + savedPath);
    }
    // Only the scratch folder is left on the PATH, so an xdg-email installed on the computer is
    // not found either.
    void pathWithoutStandIn() { qputenv("PATH", bin.path().toUtf8()); }

    UiLanguage german{Lang::de};
    QByteArray savedPath;
    ScratchFolder bin;
    // Quotes, a semicolon and a dollar would do harm in a shell command line.
    GeneratedFile file{.id = QUuid::createUuid(), .name = u"Brief an \"Ana\"; $HOME.v2.pdf"_s, .data = "%PDF-1.4",
                       .format = ExportFormat::pdf};
};

}

TEST_F(MailerTest, SubjectIsTheNameWithoutItsLastExtension) {
    // Only the part after the last dot goes, so "v2" stays; a name without a dot is kept whole.
    EXPECT_EQ(Mailer::subject(u"Brief.v2.pdf"_s), u"Brief.v2"_s);
    EXPECT_EQ(Mailer::subject(u"Tabelle.csv"_s), u"Tabelle"_s);
    EXPECT_EQ(Mailer::subject(u"Dokument"_s), u"Dokument"_s);
}

TEST_F(MailerTest, TheFileGoesToXdgEmailAsOneArgumentEach) {
    installStandIn(0);
    ASSERT_TRUE(Mailer::isAvailable());

    EXPECT_EQ(TestTasks::wait(Mailer::compose(file)), std::nullopt);

    const QString attached = DataFolder::temporaryPath() + u"/Brief an \"Ana\"; $HOME.v2.pdf"_s;
    // Five lines mean five arguments: the subject was not split at its spaces, and "$HOME" was not
    // expanded. Skipping empty parts drops the one after the final line break.
    EXPECT_EQ(QString::fromUtf8(bin.read(u"arguments"_s)).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"--utf8"_s, u"--subject"_s, u"Brief an \"Ana\"; $HOME.v2"_s, u"--attach"_s, attached}));
    QFile written(attached);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4"));
}

TEST_F(MailerTest, AMailProgramThatFailsIsReported) {
    installStandIn(3);
    EXPECT_EQ(TestTasks::wait(Mailer::compose(file)),
              u"Das Mail-Programm ließ sich nicht öffnen: xdg-email exit code 3 (no mail client)"_s);
}

TEST_F(MailerTest, WithoutXdgEmailTheFileIsStillWrittenAndTheFailureSaysWhatIsMissing) {
    pathWithoutStandIn();
    EXPECT_FALSE(Mailer::isAvailable());

    EXPECT_EQ(TestTasks::wait(Mailer::compose(file)),
              u"Das Mail-Programm ließ sich nicht öffnen: xdg-email not found"_s);
    // The file is written before the command is started, so it exists although the start failed.
    EXPECT_TRUE(QFile::exists(DataFolder::temporaryPath() + u"/Brief an \"Ana\"; $HOME.v2.pdf"_s));
}

// An older file of the same name in the temporary folder must never go out in its place.
TEST_F(MailerTest, AFileThatCouldNotBeWrittenIsNotMailed) {
    installStandIn(0);
    bin.write(u"plain"_s, "a file where the temporary folder would be");
    // "plain" is a file, so no folder can be created beneath it and the write must fail.
    DataFolder::overridePaths({}, bin.path(u"plain/tmp"_s));

    const std::optional<QString> failure = TestTasks::wait(Mailer::compose(file));
    // Lifted before the checks, so the path does not carry over into later tests.
    DataFolder::overridePaths({}, {});

    EXPECT_EQ(failure, u"Das Mail-Programm ließ sich nicht öffnen: „Brief an \"Ana\"; $HOME.v2.pdf“ ließ sich nicht schreiben."_s);
    EXPECT_FALSE(QFile::exists(bin.path(u"arguments"_s))) << "xdg-email was not called";
}
