/*
 * Checks the small value types behind document export: the format enum with its string
 * conversions, the generated file and the two table types. The conversions run from one table of
 * expected strings, forwards from the format and back from the raw value. The rest concerns
 * equality, which for a generated file includes its id and for tables reaches down to single
 * cells.
 */
#include "documents/CSVTable.h"
#include "documents/ExportFormat.h"
#include "documents/GeneratedFile.h"
#include "documents/TableData.h"
#include "support/UiLanguage.h"

#include <gtest/gtest.h>

TEST(ExportFormat, RawValuesExtensionsAndSymbols) {
    struct Case {
        ExportFormat format;
        QString raw;
        QString extension;
        QString symbol;
    };
    const Case cases[] = {
        {ExportFormat::pdf, QStringLiteral("pdf"), QStringLiteral("pdf"), QStringLiteral("doc.richtext")},
        {ExportFormat::word, QStringLiteral("word"), QStringLiteral("docx"), QStringLiteral("doc.text.fill")},
        {ExportFormat::text, QStringLiteral("text"), QStringLiteral("txt"), QStringLiteral("doc.plaintext")},
        {ExportFormat::csv, QStringLiteral("csv"), QStringLiteral("csv"), QStringLiteral("tablecells")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toString(c.format), c.raw);
        EXPECT_EQ(extension(c.format), c.extension);
        EXPECT_EQ(icon(c.format), c.symbol);
        EXPECT_EQ(exportFormatFromString(c.raw), c.format);
    }
    // "docx" and "txt" are extensions, not raw values, and "PDF" differs in case: parsing wants
    // the exact raw value and answers these, and a null string, with nullopt.
    for (const QString& unknown : {QStringLiteral("docx"), QStringLiteral("PDF"), QStringLiteral("txt"), QString()})
        EXPECT_EQ(exportFormatFromString(unknown), std::nullopt) << unknown.toStdString();
}

TEST(ExportFormat, AnAnswerIsOfferedAsPdfWordOrTextUnderItsLabel) {
    EXPECT_EQ(availableExportFormats, (std::array{ExportFormat::pdf, ExportFormat::word, ExportFormat::text}));
    // Labels follow the interface language, so this object has to be alive while they are read.
    const UiLanguage swedish(Lang::sv);
    EXPECT_EQ(label(ExportFormat::word), QStringLiteral("Word"));
    EXPECT_EQ(label(ExportFormat::csv), QStringLiteral("Tabell (CSV)"));
}

TEST(GeneratedFile, EveryNewFileHasItsOwnIdAndEqualityCoversAllFields) {
    const GeneratedFile file{.name = QStringLiteral("Brief.pdf"), .data = "%PDF", .format = ExportFormat::pdf};
    const GeneratedFile again{.name = QStringLiteral("Brief.pdf"), .data = "%PDF", .format = ExportFormat::pdf};

    EXPECT_FALSE(file.id.isNull());
    EXPECT_NE(file.id, again.id);
    EXPECT_NE(file, again);
    // A copy keeps the id, so it equals its source until another field changes.
    GeneratedFile copy = file;
    EXPECT_EQ(copy, file);
    copy.format = ExportFormat::text;
    EXPECT_NE(copy, file);
}

TEST(TableValues, CompareByEveryField) {
    const TableData table{QStringLiteral("Umsatz"), {QStringLiteral("Monat"), QStringLiteral("Summe")},
                          {{QStringLiteral("Jan"), QStringLiteral("10")}}};
    TableData shorterRow = table;
    // The copy detaches on this write, so table keeps its two cells and the values differ by one
    // missing cell.
    shorterRow.rows[0].removeLast();

    EXPECT_EQ(table, (TableData{table.title, table.header, table.rows}));
    EXPECT_NE(table, shorterRow);
    EXPECT_NE((CSVTable{table.header, table.rows}), (CSVTable{table.header, shorterRow.rows}));
}
