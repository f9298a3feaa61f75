#include "documents/Exporter.h"
#include "platform/store/DataFolder.h"
#include "support/OpenedUrls.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ExporterTest : public ::testing::Test {
protected:
    ExporterTest() { DataFolder::overridePaths({}, folder.path(QStringLiteral("tmp"))); }
    ~ExporterTest() override { DataFolder::overridePaths({}, {}); }

    ScratchFolder folder;
};

GeneratedFile file(const QString& name, ExportFormat format, const QByteArray& data = QByteArray("Inhalt")) {
    return {.name = name, .data = data, .format = format};
}

}

TEST_F(ExporterTest, AFileIsWrittenPrivatelyUnderASafeNameWithTheExtensionOfItsFormat) {
    struct Case {
        QString name;
        ExportFormat format;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("Brief.pdf"), ExportFormat::pdf, QStringLiteral("Brief.pdf")},
        {QStringLiteral("Tabelle"), ExportFormat::csv, QStringLiteral("Tabelle.csv")},
        {QStringLiteral("../../.bashrc.txt"), ExportFormat::word, QStringLiteral("_.._.bashrc.txt.docx")},
    };
    for (const Case& c : cases) {
        const std::optional<QString> path = Exporter::tempURL(file(c.name, c.format));
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(QFileInfo(*path).fileName(), c.written);
        EXPECT_EQ(QFileInfo(*path).absolutePath(), folder.path(QStringLiteral("tmp")));
        EXPECT_EQ(QFileInfo(*path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

TEST_F(ExporterTest, ALaterFileOfTheSameNameReplacesTheEarlierOne) {
    Exporter::tempURL(file(QStringLiteral("Brief.pdf"), ExportFormat::pdf, "alt"));
    Exporter::tempURL(file(QStringLiteral("Brief.pdf"), ExportFormat::pdf, "neu"));
    EXPECT_EQ(folder.read(QStringLiteral("tmp/Brief.pdf")), QByteArray("neu"));
}

TEST_F(ExporterTest, OpeningHandsTheWrittenFileToTheDesktop) {
    OpenedUrls desktop;
    Exporter::open(file(QStringLiteral("Brief.pdf"), ExportFormat::pdf, "%PDF"));
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls.first(), QUrl::fromLocalFile(folder.path(QStringLiteral("tmp/Brief.pdf"))));
    EXPECT_EQ(folder.read(QStringLiteral("tmp/Brief.pdf")), QByteArray("%PDF"));
}

TEST_F(ExporterTest, AFileThatCouldNotBeWrittenIsNotOpened) {
    // Whatever stands under that name (here a folder) must not be shown in place of the file.
    QDir().mkpath(folder.path(QStringLiteral("tmp/Brief.pdf")));
    OpenedUrls desktop;
    EXPECT_FALSE(Exporter::tempURL(file(QStringLiteral("Brief.pdf"), ExportFormat::pdf)).has_value());
    Exporter::open(file(QStringLiteral("Brief.pdf"), ExportFormat::pdf));
    EXPECT_TRUE(desktop.urls.isEmpty());
}
