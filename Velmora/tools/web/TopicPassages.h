#pragma once

#include <QString>
#include <QStringList>

// The passages of a long plain text that fit a topic word ("Einwohnerzahl", "Preis"): at most
// two paragraphs, best first, each cut to about 400 characters around the occurrence of the
// topic that stands nearest a number.
namespace TopicPassages {
QStringList passages(const QString& text, const QString& topic);
}
