#pragma once

#include "documents/FormattedText.h"

#include <QByteArray>

// Writes formatted text as a Word (.docx) package: one paragraph per paragraph, with its
// runs' fonts, sizes and bold, its spacing, indents and tab stop. Empty bytes on failure,
// as without the zip module, which is loaded on the first write.
namespace DocxWriter {
QByteArray write(const FormattedText& formatted);
// The package's word/document.xml alone.
QByteArray documentXml(const FormattedText& formatted);
}
