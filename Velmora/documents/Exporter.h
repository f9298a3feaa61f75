#pragma once

#include "documents/GeneratedFile.h"
#include "documents/TableData.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Turns a title, a body of Markdown-like text and a table into a file of one format, and
// hands such files to the desktop.
namespace Exporter {
// Nothing when there is nothing to write or the writer fails. Without a title the file is
// named after the body's first words.
std::optional<GeneratedFile> file(ExportFormat format, const std::optional<QString>& title,
                                  const QString& body, const std::optional<TableData>& table);

// A file-name stem of at most 50 characters, and few enough bytes that the name and the
// temporary a save writes first stay within a file name's 255 bytes, without path or
// shell-special characters; "Dokument" when nothing is left.
QString safeName(const QString& text);
// The first five words without Markdown emphasis and heading marks.
QString firstWords(const QString& text);
// The table as aligned monospace lines in columns of at most 28 characters; a longer cell
// wraps onto further lines, and a cell's own line breaks are kept.
QString plainTable(const TableData& table);
// Semicolon-separated, CRLF between records, with a UTF-8 byte-order mark. A cell that a
// spreadsheet would compute (beginning with = + - @, a tab or a carriage return, and not
// a number) begins with an apostrophe, so opening the file computes nothing.
QByteArray csv(const TableData& table);
QByteArray docx(const std::optional<QString>& title, const QString& body,
                const std::optional<TableData>& table);
QByteArray pdf(const std::optional<QString>& title, const QString& body,
               const std::optional<TableData>& table);
QByteArray tablePDF(const TableData& table);

// Writes the file into the private temporary folder (replacing one of the same name) and
// gives its path; empty when the write failed, so an older file of that name never stands
// in for it.
QString tempPath(const GeneratedFile& file);
// Writes the file as tempPath does and opens it with the desktop's default application;
// a file that could not be written is not opened.
void open(const GeneratedFile& file);
}
