#pragma once

#include <QString>
#include <QStringList>

// Long texts for a model with a small context: line-based chunks and the chunks that fit a
// question, without any index.
namespace LongDocs {
// Chunks of about `size` characters made of whole lines; a line longer than `size` is cut.
QStringList chunks(const QString& text, qsizetype size);
// The beginning of the text and the chunks whose words best match the question, at most
// `maxChars` characters of the text (the header and separators come on top).
QString excerpt(const QString& text, const QString& question, qsizetype maxChars);
}
