#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The file formats the assistant writes.
enum class ExportFormat { pdf, word, text, csv };

QString toString(ExportFormat format);
std::optional<ExportFormat> exportFormatFromString(QStringView raw);
// The file-name extension: "pdf", "docx", "txt", "csv".
QString extension(ExportFormat format);
// The symbol shown beside a file of the format.
QString icon(ExportFormat format);
