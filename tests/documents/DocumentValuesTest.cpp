#include "documents/CSVTable.h"
#include "documents/ExportFormat.h"
#include "documents/GeneratedFile.h"
#include "documents/TableData.h"

#include <gtest/gtest.h>

TEST(ExportFormat, RawValuesAndExtensionsRoundTrip) {
    struct Case {
        ExportFormat format;
        QString raw;
        QString extension;
    };
    const Case cases[] = {
        {ExportFormat::pdf, QStringLiteral("pdf"), QStringLiteral("pdf")},
        {ExportFormat::word, QStringLiteral("word"), QStringLiteral("docx")},
        {ExportFormat::text, QStringLiteral("text"), QStringLiteral("txt")},
        {ExportFormat::csv, QStringLiteral("csv"), QStringLiteral("csv")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toString(c.format), c.raw);
        EXPECT_EQ(extension(c.format), c.extension);
        EXPECT_EQ(exportFormatFromString(c.raw), c.format);
    }
    for (const QString& unknown : {QStringLiteral("docx"), QStringLiteral("PDF"), QStringLiteral("txt"), QString()})
        EXPECT_EQ(exportFormatFromString(unknown), std::nullopt) << unknown.toStdString();
}

TEST(GeneratedFile, EveryNewFileHasItsOwnIdAndEqualityCoversAllFields) {
    const GeneratedFile file{.name = QStringLiteral("Brief.pdf"), .data = "%PDF", .format = ExportFormat::pdf};
    const GeneratedFile again{.name = QStringLiteral("Brief.pdf"), .data = "%PDF", .format = ExportFormat::pdf};

    EXPECT_FALSE(file.id.isNull());
    EXPECT_NE(file.id, again.id);
    EXPECT_NE(file, again);
    GeneratedFile copy = file;
    EXPECT_EQ(copy, file);
    copy.format = ExportFormat::text;
    EXPECT_NE(copy, file);
}

TEST(TableValues, CompareByEveryField) {
    const TableData table{QStringLiteral("Umsatz"), {QStringLiteral("Monat"), QStringLiteral("Summe")},
                          {{QStringLiteral("Jan"), QStringLiteral("10")}}};
    TableData shorterRow = table;
    shorterRow.rows[0].removeLast();

    EXPECT_EQ(table, (TableData{table.title, table.header, table.rows}));
    EXPECT_NE(table, shorterRow);
    EXPECT_NE((CSVTable{table.header, table.rows}), (CSVTable{table.header, shorterRow.rows}));
}
