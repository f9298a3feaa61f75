/*
 * Maps each export format to its raw name, file extension, icon and label. The first three come
 * from one table indexed by the enumerator; label has its own switch, where only the CSV text
 * depends on the interface language.
 */
#include "documents/ExportFormat.h"

#include "engine/Lang.h"

#include <array>

namespace {
struct FormatNames {
    ExportFormat format;
    QStringView raw;
    QStringView extension;
    QStringView icon;
};

// In the order of the enumeration, so a format indexes its own entry.
constexpr std::array<FormatNames, 4> names{{
    {ExportFormat::pdf, u"pdf", u"pdf", u"doc.richtext"},
    {ExportFormat::word, u"word", u"docx", u"doc.text.fill"},
    {ExportFormat::text, u"text", u"txt", u"doc.plaintext"},
    {ExportFormat::csv, u"csv", u"csv", u"tablecells"},
}};

// The index is not range-checked, so a new format needs its entry at the enumerator's position:
// word is 1 and reads names[1].
const FormatNames& namesOf(ExportFormat format) {
    return names[static_cast<std::size_t>(format)];
}
}

QString toString(ExportFormat format) {
    return namesOf(format).raw.toString();
}

// Matches the raw name exactly, case included: "word" gives word, but the extension "docx" gives
// nothing.
std::optional<ExportFormat> exportFormatFromString(QStringView raw) {
    for (const FormatNames& entry : names) {
        if (raw == entry.raw)
            return entry.format;
    }
    return std::nullopt;
}

QString extension(ExportFormat format) {
    return namesOf(format).extension.toString();
}

QString icon(ExportFormat format) {
    return namesOf(format).icon.toString();
}

QString label(ExportFormat format) {
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("PDF");
    case ExportFormat::word:
        return QStringLiteral("Word");
    case ExportFormat::text:
        return QStringLiteral("Text");
    case ExportFormat::csv:
        return Lang::t(QStringLiteral("Tabelle (CSV)"), QStringLiteral("Table (CSV)"), QStringLiteral("Tabell (CSV)"));
    }
    return {};
}
