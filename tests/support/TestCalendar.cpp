/*
 * Points the user's stored calendar folder at a scratch folder and freezes the calendar tool's
 * clock, so a test can lay out calendar files and look at what the tool made of them. The
 * constructor sets both and the destructor undoes both. Each collection is a sub-folder, and
 * everything put into one goes through write(), which ends the process on failure, while reads
 * report it in their result.
 */
#include "support/TestCalendar.h"

#include "platform/calendar/CalendarStore.h"
#include "platform/store/UserDefaults.h"
#include "tools/personal/CalendarTool.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

TestCalendar::TestCalendar(const QDateTime& now) {
    UserDefaults::write(*UserDefaults::open(), CalendarStore::folderKey, m_dir.path());
    // The lambda holds its own copy of `now`, so the caller's value need not outlive the
    // constructor.
    CalendarTool::setClock([now] { return now; });
}

TestCalendar::~TestCalendar() {
    CalendarTool::setClock({});
    auto settings = UserDefaults::open();
    // The constructor stores only the folder, but the event calendar and reminder list go too, so
    // that a choice stored during one test cannot reach the next.
    for (const QString& key : {CalendarStore::folderKey, CalendarStore::eventCalendarKey, CalendarStore::reminderListKey})
        settings->remove(key);
    settings->sync();
}

QString TestCalendar::path() const {
    return m_dir.path();
}

void TestCalendar::addCollection(const QString& id, const QString& displayName) const {
    QDir(m_dir.path()).mkpath(id);
    if (!displayName.isEmpty())
        write(id, u"displayname"_s, displayName.toUtf8());
}

void TestCalendar::write(const QString& collection, const QString& file, const QByteArray& bytes) const {
    // mkpath also succeeds on an existing folder, so addCollection need not come first.
    QDir(m_dir.path()).mkpath(collection);
    QFile out(QDir(m_dir.filePath(collection)).filePath(file));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write the calendar file %s", qPrintable(out.fileName()));
}

void TestCalendar::copySample(const QString& collection, const QString& sample) const {
    QFile in(QStringLiteral(VELMORA_TEST_FIXTURES) + u"/calendar/"_s + sample);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("no calendar sample %s", qPrintable(sample));
    write(collection, sample, in.readAll());
}

QByteArray TestCalendar::read(const QString& collection, const QString& file) const {
    QFile in(QDir(m_dir.filePath(collection)).filePath(file));
    // The marker text lets a failed comparison tell a missing file from an empty one.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
}

QStringList TestCalendar::files(const QString& collection) const {
    // Only *.ics counts, so a `displayname` file is never listed.
    return QDir(m_dir.filePath(collection)).entryList({u"*.ics"_s}, QDir::Files, QDir::Name);
}

QByteArray TestCalendar::onlyFile(const QString& collection) const {
    const QStringList names = files(collection);
    return names.size() == 1 ? read(collection, names.first()) : QByteArray();
}

QDateTime TestCalendar::christmasMorning() {
    return QDateTime(QDate(2026, 12, 25), QTime(10, 0), QTimeZone("Europe/Berlin"));
}
