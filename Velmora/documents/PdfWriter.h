#pragma once

#include "documents/FormattedText.h"
#include "documents/TableData.h"

#include <QByteArray>
#include <QImage>
#include <optional>

// Draws the assistant's PDFs on A4 pages, as many as the content takes: formatted text
// flowing from page to page, a table grid whose cells wrap within their columns, or the one
// after the other. The logo goes on the first page, a page number at every foot. Empty bytes
// when no drawing surface could be made.
namespace PdfWriter {
QByteArray text(const FormattedText& formatted, const std::optional<QImage>& logo);
QByteArray table(const TableData& table, const std::optional<QImage>& logo);
// An answer's text, then its table drawn as the table's own PDF draws it, from a page of its own.
QByteArray answer(const FormattedText& formatted, const TableData& table, const std::optional<QImage>& logo);
}
