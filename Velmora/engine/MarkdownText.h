#pragma once

#include <QString>

class Regex;

// Outside text (mail subjects, contact names, titles of songs and files) inside the
// Markdown of an answer. Escaped, it shows as written and never becomes a link, a picture,
// code or emphasis; only links a tool builds itself stay clickable.
namespace MarkdownText {
// Every bracket, parenthesis, backtick, asterisk, underscore, angle bracket and backslash
// gets a backslash before it.
QString escaped(const QString& text);
// The text with the backslashes of such escapes removed, as it reads.
QString unescaped(const QString& text);
// A Markdown link to a web, mail, phone or SMS address: group 1 its title, which may hold
// escaped characters but no unescaped bracket, group 2 its address.
const Regex& linkPattern();
// The text without its Markdown links, trimmed; unchanged when it has none.
QString withoutLinks(const QString& text);
}
