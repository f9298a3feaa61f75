#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable gtest failure messages for Qt text and time values.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *out << ']';
}

// In UTC, so that moments of different zones compare at a glance.
inline void PrintTo(const QDateTime& moment, std::ostream* out) {
    *out << moment.toUTC().toString(Qt::ISODateWithMs).toStdString();
}
