/*
 * Runs the Word text reader against shell scripts that take the place of the `antiword` program.
 * Each script is found through PATH, which the helper class changes for the whole process and puts
 * back when it goes. The tests check what the converter is given, and that a failing, slow, too
 * talkative or absent converter gives no value.
 */
#include "platform/richtext/Word97Text.h"
#include "platform/store/DataFolder.h"
#include "support/ScratchFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Puts a stand-in "antiword" first on PATH while the object lives.
class FakeConverter {
public:
    // The old PATH is saved before the body changes it.
    explicit FakeConverter(const QByteArray& script) : m_path(qgetenv("PATH")) {
        m_folder.write(QStringLiteral("antiword"), "#!/bin/sh\n" + script);
        QFile::setPermissions(m_folder.path(QStringLiteral("antiword")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the folder because the scripts still need `sleep`, `cat`,
        // `dirname` and `yes` from it.
        qputenv("PATH", m_folder.path().toLocal8Bit() + ':' + m_path);
    }
    ~FakeConverter() { qputenv("PATH", m_path); }

private:
    ScratchFolder m_folder;
    QByteArray m_path;
};
}

TEST(Word97Text, HandsTheDocumentToTheConverterAsAPrivateFileAndReadsItsUtf8Output) {
    // Echoes its options, the document's folder and the document it was given.
    const FakeConverter converter(
        R"sh(for last; do :; done; printf '%s %s %s %s|%s|' "$1" "$2" "$3" "$4" "$(dirname "$last")"; cat "$last")sh");

    // Shell characters in the document come back unchanged: the text travels as file content and
    // is not run as a command.
    EXPECT_EQ(Word97Text::plainText("Grüße; rm -rf $HOME"),
              QStringLiteral("-w 0 -m UTF-8.txt|") + DataFolder::temporaryPath() + QStringLiteral("|Grüße; rm -rf $HOME"));
}

TEST(Word97Text, GivesNothingWhenTheConverterFailsHangsOrFloods) {
    struct Case {
        const char* what;
        QByteArray script;
    };
    const Case cases[] = {
        {"not a Word document", "echo 'is not a Word Document' >&2; exit 1\n"},
        {"runs past the time-out", "sleep 5; echo late\n"},
        {"writes more than the cap", "yes 0123456789012345678901234567890123456789\n"},
    };
    // Half a second is well below the script's `sleep 5`, and 64 KiB is passed after about 1,600
    // of the 41-byte lines from `yes`.
    const Word97Text::Limits limits{std::chrono::milliseconds(500), 64 * 1024};
    for (const Case& c : cases) {
        const FakeConverter converter(c.script);
        EXPECT_EQ(Word97Text::plainText("doc", limits), std::nullopt) << c.what;
    }
}

TEST(Word97Text, GivesNothingWithoutAConverter) {
    const QByteArray path = qgetenv("PATH");
    // The converter is looked up when the text is asked for, so changing PATH here is enough.
    qputenv("PATH", "/nonexistent");
    EXPECT_EQ(Word97Text::plainText("doc"), std::nullopt);
    qputenv("PATH", path);
}
