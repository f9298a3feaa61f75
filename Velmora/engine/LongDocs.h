#pragma once

#include "engine/Art.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

// Long texts for a model with a small context, without any index: line-based chunks, the
// chunks that fit a question, a summary made section by section, and one-shot jobs run
// chunk by chunk.
namespace LongDocs {
// Called before section `section` of `total` is sent (counting from 1).
using Progress = std::function<void(int section, int total)>;
// Runs one one-shot job of kind `art` on a text, answering in German; throws like the model.
using TextJob = std::function<QCoro::Task<QString>(Art art, QString text, QString language)>;

// Chunks of about `size` characters made of whole lines; a line longer than `size` is cut.
QStringList chunks(const QString& text, qsizetype size);
// The beginning of the text and the chunks whose words best match the question, at most
// `maxChars` characters of the text (the header and separators come on top).
QString excerpt(const QString& text, const QString& question, qsizetype maxChars);
// A summary of the first 15 sections, summarised again (at most twice) while it is still
// long and still shrinking. Failing sections are left out; never throws.
QCoro::Task<QString> condense(QString text, Progress progress);
// The job on each of the first 4 chunks, the results separated by blank lines. Failing
// chunks are left out; never throws.
QCoro::Task<QString> runInChunks(Art art, QString full, QString language, Progress progress, TextJob job);
}
