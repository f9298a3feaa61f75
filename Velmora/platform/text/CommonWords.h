#pragma once

#include <QSet>
#include <QString>

// The most frequent words of everyday messages in the languages the assistant speaks:
// short texts often carry too few letters for n-gram statistics, but nearly always one of these.
namespace CommonWords {
// Lower-case words of the language (ISO 639-1 code); empty for a language without a list.
const QSet<QString>& of(const QString& language);
}
