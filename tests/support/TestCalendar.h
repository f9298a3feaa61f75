#pragma once

#include "memory/Clock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A calendar folder in a scratch folder, made the user's for the life of the object, and
// the calendar tool's clock fixed to `now`.
class TestCalendar {
public:
    explicit TestCalendar(const QDateTime& now);
    ~TestCalendar();
    TestCalendar(const TestCalendar&) = delete;
    TestCalendar& operator=(const TestCalendar&) = delete;

    QString path() const;
    // A sub-folder with its display name in a `displayname` file (none when empty).
    void addCollection(const QString& id, const QString& displayName = {}) const;
    void write(const QString& collection, const QString& file, const QByteArray& bytes) const;
    // One of the real samples of tests/fixtures/calendar.
    void copySample(const QString& collection, const QString& sample) const;
    QByteArray read(const QString& collection, const QString& file) const;
    QStringList files(const QString& collection) const;
    // The text of the collection's only file; empty unless there is exactly one.
    QByteArray onlyFile(const QString& collection) const;

    // 25 December 2026, a Friday, 10:00 in Berlin.
    static QDateTime christmasMorning();

private:
    QTemporaryDir m_dir;
};
