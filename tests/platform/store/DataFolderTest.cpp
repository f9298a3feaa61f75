/*
 * Checks where DataFolder puts lasting and temporary files, that its folders are open to their
 * owner alone, and how it turns arbitrary titles into file names. The path tests compare its
 * answers with the XDG variables, which must be set in the test environment. Both the environment
 * and the overridden paths are shared by the whole process, so a test that changes either puts it
 * back before it ends.
 */
#include "platform/store/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Qt reports the owner's rights and the current user's rights as separate flags, and both are set
// for a folder the user owns. The tests compare for equality, so a single group or other bit fails
// them.
constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // The old value is read in the initializer list, before the body overwrites the variable.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() { qputenv(m_name, m_old); }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* m_name;
    QByteArray m_old;
};
}

TEST(DataFolder, DefaultsToAPrivateVelmoraFolderInTheUsersDataAndRuntimeFolders) {
    // The test creates neither folder itself, so the permission checks below need both to exist
    // once these calls have returned.
    const QString data = DataFolder::path();
    const QString temporary = DataFolder::temporaryPath();

    EXPECT_EQ(data, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Velmora"));
    EXPECT_EQ(temporary, qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/velmora"));
    EXPECT_EQ(QFile::permissions(data), privateFolder);
    EXPECT_EQ(QFile::permissions(temporary), privateFolder);
    EXPECT_EQ(DataFolder::filePath(QStringLiteral("chats.json")), data + QStringLiteral("/chats.json"));
}

TEST(DataFolder, TemporaryFilesFallBackToTheCacheWithoutARuntimeFolder) {
    const ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent-runtime");

    const QString temporary = DataFolder::temporaryPath();

    EXPECT_EQ(temporary, qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/velmora"));
    EXPECT_EQ(QFile::permissions(temporary), privateFolder);
}

TEST(DataFolder, OverriddenPathsAreCreatedPrivateAndCanBeReset) {
    QTemporaryDir root;
    // The parent folder "a" does not exist yet, so more than one level has to be created.
    DataFolder::overridePaths(root.filePath(QStringLiteral("a/data")), root.filePath(QStringLiteral("tmp")));

    EXPECT_EQ(DataFolder::path(), root.filePath(QStringLiteral("a/data")));
    EXPECT_EQ(QFile::permissions(root.filePath(QStringLiteral("a/data"))), privateFolder);
    EXPECT_EQ(DataFolder::temporaryFilePath(QStringLiteral("Brief"), QStringLiteral("pdf")),
              root.filePath(QStringLiteral("tmp/Brief.pdf")));

    // Empty paths bring the defaults back. Without this, later tests in the process would be sent
    // to a folder that QTemporaryDir deletes at the end of this one.
    DataFolder::overridePaths({}, {});
    EXPECT_EQ(DataFolder::path(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Velmora"));
}

TEST(DataFolder, TemporaryNamesStayInsideTheFolderAndCarryTheFormatsExtension) {
    struct Case {
        QString baseName;
        QString extension;
        QString expected;
    };
    // In the first case the slashes become underscores and the leading dots go, so
    // ../../etc/passwd ends as _.._etc_passwd. An extension already there in another case is not
    // doubled, a different one stays part of the name, and a name with nothing left becomes
    // Velmora.
    const Case cases[] = {
        {QStringLiteral("../../etc/passwd"), QStringLiteral("txt"), QStringLiteral("_.._etc_passwd.txt")},
        {QStringLiteral(".hidden"), QStringLiteral("pdf"), QStringLiteral("hidden.pdf")},
        {QStringLiteral("a/b\\c:d"), QStringLiteral("csv"), QStringLiteral("a_b_c_d.csv")},
        {QStringLiteral(" ..\tnotes\r\n"), QStringLiteral("txt"), QStringLiteral("_notes__.txt")},
        {QStringLiteral("Brief.PDF"), QStringLiteral("pdf"), QStringLiteral("Brief.pdf")},
        {QStringLiteral("Brief.pdf"), QStringLiteral("docx"), QStringLiteral("Brief.pdf.docx")},
        {QStringLiteral("..."), QStringLiteral("pdf"), QStringLiteral("Velmora.pdf")},
        {QString(), QStringLiteral("csv"), QStringLiteral("Velmora.csv")},
        {QStringLiteral("Übersicht"), QStringLiteral("pdf"), QStringLiteral("Übersicht.pdf")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataFolder::safeTemporaryName(c.baseName, c.extension), c.expected)
            << c.baseName.toStdString();
    }
}

TEST(DataFolder, LongTemporaryNamesAreCutWithinTheFileSystemsLimitAtACharacterBoundary) {
    // Three bytes each in UTF-8, then a character outside the BMP (a surrogate pair).
    const QString wide = QString(200, QChar(0x6587)) + QStringLiteral("😀");
    // Each emoji takes four bytes in UTF-8, 400 in all. Beside ".pdf" a 255-byte name has room for
    // 251 bytes, which neither three nor four divides, so a cut by bytes alone would land inside a
    // character.
    const QString emoji = QStringLiteral("😀").repeated(100);

    for (const QString& name : {wide, emoji, QString(300, u'x')}) {
        const QString safe = DataFolder::safeTemporaryName(name, QStringLiteral("pdf"));
        EXPECT_LE(safe.toUtf8().size(), 255);
        // A lower bound, so that cutting away nearly the whole name does not pass as staying
        // within the limit.
        EXPECT_GT(safe.size(), 30);
        EXPECT_TRUE(safe.endsWith(QStringLiteral(".pdf")));
        // A cut through UTF-8 bytes would show up as a replacement character, a cut between two
        // surrogates as a failed round trip in the next check.
        EXPECT_FALSE(safe.contains(QChar(QChar::ReplacementCharacter)));
        EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe) << "a surrogate pair was split";
    }
}
