#pragma once

#include "documents/FormattedText.h"
#include "documents/TableData.h"

#include <QByteArray>
#include <optional>

// Writes formatted text as a Word (.docx) package: one paragraph per paragraph, with its
// runs' fonts, sizes and bold, its spacing, indents and tab stop. Empty bytes on failure,
// as without the zip module, which is loaded on the first write.
// A table follows the text as a Word table, its header row repeated on every page.
namespace DocxWriter {
QByteArray write(const FormattedText& formatted, const std::optional<TableData>& table = std::nullopt);
// The package's word/document.xml alone.
QByteArray documentXml(const FormattedText& formatted, const std::optional<TableData>& table = std::nullopt);
}
