#pragma once

#include <QString>

// Outside text (mail subjects, contact names, titles of songs and files) inside the
// Markdown of an answer. Escaped, it shows as written and never becomes a link, a picture,
// code or emphasis; only links a tool builds itself stay clickable.
namespace MarkdownText {
// Every bracket, parenthesis, backtick, asterisk, underscore, angle bracket and backslash
// gets a backslash before it.
QString escaped(const QString& text);
// The text with the backslashes of such escapes removed, as it reads.
QString unescaped(const QString& text);
}
