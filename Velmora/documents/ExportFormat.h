#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The file formats the assistant writes.
enum class ExportFormat { pdf, word, text, csv };

// The formats an answer can be saved as; a table alone is no answer.
inline constexpr std::array<ExportFormat, 3> availableExportFormats{ExportFormat::pdf, ExportFormat::word,
                                                                     ExportFormat::text};

QString toString(ExportFormat format);
std::optional<ExportFormat> exportFormatFromString(QStringView raw);
// The file-name extension: "pdf", "docx", "txt", "csv".
QString extension(ExportFormat format);
// The symbol shown beside a file of the format.
QString icon(ExportFormat format);
// The format's name in the UI language: "PDF", "Word", "Text", "Tabelle (CSV)".
QString label(ExportFormat format);
