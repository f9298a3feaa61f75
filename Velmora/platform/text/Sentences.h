#pragma once

#include <QString>
#include <QStringList>

// Cuts text into sentences at Unicode sentence boundaries (UAX #29).
namespace Sentences {
// Each sentence as it stands in the text, with its trailing spaces and line breaks.
QStringList split(const QString& text);
}
