#pragma once

#include <QString>
#include <QStringView>

// HTML and XML to text in single linear scans. Patterns such as "<[^>]+>" or "<!--.*?-->"
// start a search to the end of the text at every "<" that is never closed, which turns a
// hostile page, mail or document of a few hundred kilobytes into minutes of work.
namespace MarkupText {
// Every "<…>" with at least one character inside removed; an unclosed "<" and all after
// it stay as written.
QString withoutTags(const QString& text);
// Every stretch from a tag whose name begins with `name` ("<name…>") to the next "</name>"
// (any case) becomes `replacement`; an element never closed stays.
QString withoutElement(const QString& html, QStringView name, QStringView replacement);
// Every "<!--…-->" removed; an unclosed comment stays.
QString withoutComments(const QString& html);
}
