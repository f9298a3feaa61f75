#include "memory/GuardedFile.h"

#include "engine/Lang.h"
#include "platform/store/FileLock.h"
#include "platform/store/Quarantine.h"
#include "platform/store/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
QString notSetAsideText(const QString& fileName) {
    return Lang::t(
        QStringLiteral("„%1“ ist unlesbar und ließ sich nicht sichern. Änderungen werden bis zum nächsten Start nicht gespeichert."),
        QStringLiteral("“%1” cannot be read and could not be set aside. Changes are not saved until the next start."),
        QStringLiteral("”%1” kan inte läsas och kunde inte sparas undan. Ändringar sparas inte förrän nästa start.")).arg(fileName);
}

// Long enough for another process to finish a save of a large history.
constexpr std::chrono::seconds lockWait{10};

QString notLockedText(const QString& fileName) {
    return Lang::t(QStringLiteral("Speichern fehlgeschlagen: „%1“ wird gerade von einem anderen Velmora-Prozess gespeichert."),
                   QStringLiteral("Saving failed: “%1” is being saved by another Velmora process."),
                   QStringLiteral("Det gick inte att spara: ”%1” sparas just nu av en annan Velmora-process.")).arg(fileName);
}

QString notWrittenText(const QString& fileName) {
    return Lang::t(QStringLiteral("Speichern fehlgeschlagen: „%1“ ließ sich nicht schreiben."),
                   QStringLiteral("Saving failed: “%1” could not be written."),
                   QStringLiteral("Det gick inte att spara: ”%1” kunde inte skrivas.")).arg(fileName);
}

QString diskFullText(const QString& fileName) {
    return Lang::t(QStringLiteral("Speichern fehlgeschlagen: Der Datenträger ist voll, „%1“ ließ sich nicht schreiben."),
                   QStringLiteral("Saving failed: the disk is full, “%1” could not be written."),
                   QStringLiteral("Det gick inte att spara: disken är full, ”%1” kunde inte skrivas.")).arg(fileName);
}

QString tooLargeText(const QString& fileName) {
    const QString megabytes = QString::number(AtomicFile::defaultReadCap / (1024 * 1024));
    return Lang::t(QStringLiteral("Speichern fehlgeschlagen: „%1“ würde größer als %2 MB und ließe sich nicht mehr lesen."),
                   QStringLiteral("Saving failed: “%1” would grow beyond %2 MB and could no longer be read."),
                   QStringLiteral("Det gick inte att spara: ”%1” skulle bli större än %2 MB och inte längre gå att läsa."))
        .arg(fileName, megabytes);
}

// A write that fails on a disk without room for it (or next to nothing) says so; the
// reasons Qt gives there ("Unknown error" for a short write) tell the user nothing.
bool noRoomFor(const QString& folder, qint64 bytes) {
    const QStorageInfo disk(folder);
    constexpr qint64 slack = 64 * 1024;
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < bytes + slack;
}
}

GuardedFile::GuardedFile(const QString& folder, const QString& stem, std::function<void()> onErrorChanged)
    : m_folder(folder), m_stem(stem), m_onErrorChanged(std::move(onErrorChanged)) {
    // A failure here shows up as a failed read or write.
    QDir().mkpath(m_folder);
    // The data folder is the app's own: what killed writes left there (of this file, its
    // backup or the logo) goes.
    AtomicFile::removeLeftoversIn(m_folder);
}

QString GuardedFile::path() const {
    return m_folder + u'/' + m_stem + QStringLiteral(".json");
}

FileRead GuardedFile::read() {
    // Every write replaces the file: the same stamp before and after is the file that was read.
    const std::optional<Stamp> before = stampOf(path());
    FileRead read = RegularFile::read(path());
    if (read.status == ReadStatus::read && before && stampOf(path()) == before)
        m_known = before;
    return read;
}

void GuardedFile::setAside(const QDateTime& now) {
    setAsideCompanion(path(), m_stem, now);
}

void GuardedFile::setAsideCompanion(const QString& filePath, const QString& stem, const QDateTime& now) {
    // Once per broken file: a copy with the same bytes from an earlier start is kept, and
    // its notice was shown then.
    if (!Quarantine::identicalCopy(filePath, stem).isEmpty())
        return;
    const QString name = Quarantine::unreadableName(stem, now);
    if (Quarantine::copyAside(filePath, name).ok) {
        m_setAsidePath = m_folder + u'/' + name;
        return;
    }
    m_writable = false;
    setError(notSetAsideText(QFileInfo(filePath).fileName()));
}

QStringList GuardedFile::setAsideCopies() const {
    return Quarantine::copiesIn(m_folder, m_stem);
}

void GuardedFile::removeSetAsideCopies() {
    for (const QString& copy : setAsideCopies())
        QFile::remove(copy);
    m_setAsidePath.clear();
}

QString GuardedFile::lockPath() const {
    return path() + QStringLiteral(".lock");
}

std::unique_ptr<FileLock> GuardedFile::lock() {
    auto lock = std::make_unique<FileLock>(lockPath(), lockWait);
    if (lock->mayWrite())
        return lock;
    finishWrite({lock->outcome() == FileLock::Outcome::busy ? WriteOutcome::State::busy : WriteOutcome::State::lockFailed,
                 {}, std::nullopt});
    return nullptr;
}

bool GuardedFile::write(const QByteArray& bytes) {
    if (!m_writable)
        return false;
    const auto held = lock();
    return held && writeLocked(bytes);
}

bool GuardedFile::update(const std::function<std::optional<QByteArray>(const std::optional<FileRead>& current)>& merge,
                         const std::function<void()>& afterWrite) {
    if (!m_writable)
        return false;
    const auto held = lock();
    if (!held)
        return false;
    const bool unchanged = m_known && stampOf(path()) == m_known;
    const std::optional<QByteArray> bytes = merge(unchanged ? std::nullopt : std::optional<FileRead>(read()));
    if (!bytes)
        return true;
    const bool written = writeLocked(*bytes);
    if (written && afterWrite)
        afterWrite();
    return written;
}

bool GuardedFile::whileLocked(const std::function<bool(bool unchanged)>& work) {
    if (!m_writable)
        return false;
    const auto held = lock();
    if (!held || !work(m_known && stampOf(path()) == m_known))
        return false;
    setError(QString());
    return true;
}

std::function<GuardedFile::WriteOutcome()> GuardedFile::updateElsewhere(
    std::function<std::optional<QByteArray>(const std::optional<FileRead>& current)> merge,
    std::function<void()> afterWrite) const {
    return [path = path(), lockPath = lockPath(), known = m_known, merge = std::move(merge),
            afterWrite = std::move(afterWrite)] {
        const FileLock held(lockPath, lockWait);
        if (!held.mayWrite())
            return WriteOutcome{held.outcome() == FileLock::Outcome::busy ? WriteOutcome::State::busy
                                                                          : WriteOutcome::State::lockFailed,
                                {}, std::nullopt};
        const bool unchanged = known && stampOf(path) == known;
        std::optional<QByteArray> bytes = merge(unchanged ? std::nullopt : std::optional<FileRead>(RegularFile::read(path)));
        if (!bytes)
            return WriteOutcome{WriteOutcome::State::changed, {}, std::nullopt};
        WriteOutcome outcome = writeTo(path, std::move(*bytes));
        if (outcome.state == WriteOutcome::State::written && afterWrite)
            afterWrite();
        return outcome;
    };
}

std::function<bool()> GuardedFile::whileLockedElsewhere(std::function<bool(bool unchanged)> work) const {
    return [path = path(), lockPath = lockPath(), known = m_known, work = std::move(work)] {
        const FileLock held(lockPath, lockWait);
        return held.mayWrite() && work(known && stampOf(path) == known);
    };
}

bool GuardedFile::finishWrite(const WriteOutcome& outcome) {
    using State = WriteOutcome::State;
    switch (outcome.state) {
    case State::changed:
        return false;
    case State::busy:
        setError(notLockedText(fileName()));
        return false;
    case State::lockFailed:
        // A lock file that could not be written is a failed write like any other.
        setError(notWrittenError(0));
        return false;
    case State::tooLarge:
        setError(tooLargeText(fileName()));
        return false;
    case State::notWritten:
        m_known = std::nullopt;
        setError(notWrittenError(outcome.bytes.size()));
        return false;
    case State::written:
        m_known = outcome.stamp;
        setError(QString());
        return true;
    }
    return false;
}

void GuardedFile::syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    (void)::fsync(descriptor);
    ::close(descriptor);
}

std::optional<GuardedFile::Stamp> GuardedFile::stampOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Stamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                 qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

bool GuardedFile::writeLocked(const QByteArray& bytes) {
    return m_writable && finishWrite(writeTo(path(), bytes));
}

GuardedFile::WriteOutcome GuardedFile::writeTo(const QString& path, QByteArray bytes) {
    // A file the next start could not read would be set aside with everything in it.
    if (bytes.size() > AtomicFile::defaultReadCap)
        return {WriteOutcome::State::tooLarge, {}, std::nullopt};
    if (!AtomicFile::write(path, bytes).ok)
        return {WriteOutcome::State::notWritten, std::move(bytes), std::nullopt};
    // The new name on disk before anything that relies on the replace (a journal's removal).
    syncFolderOf(path);
    const std::optional<Stamp> stamp = stampOf(path);
    return {WriteOutcome::State::written, std::move(bytes), stamp};
}

QString GuardedFile::notWrittenError(qint64 bytes) const {
    return noRoomFor(m_folder, bytes) ? diskFullText(fileName()) : notWrittenText(fileName());
}

QString GuardedFile::fileName() const {
    return m_stem + QStringLiteral(".json");
}

void GuardedFile::setError(const QString& error) {
    if (error == m_lastError)
        return;
    m_lastError = error;
    if (m_onErrorChanged)
        m_onErrorChanged();
}
