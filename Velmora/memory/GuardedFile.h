#pragma once

#include "platform/store/AtomicFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FileLock;

// A data file of the data folder that is never overwritten before an unreadable version
// of it has been set aside. When setting it aside fails, writing stays off for the rest
// of the process and lastError() says so, so the owner keeps its data in memory and the
// user learns that changes are not being saved. Writes of two processes take turns through
// a lock file beside it, whose lock ends with its holder.
class GuardedFile {
public:
    // A file's device, inode, size and modification time: another write changes one of them.
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    // "<folder>/<stem>.json", creating the folder when missing; onErrorChanged runs whenever lastError() changes.
    GuardedFile(const QString& folder, const QString& stem, std::function<void()> onErrorChanged);

    QString path() const;
    // A file read whole counts as the one this object knows, as after its own write, unless
    // another process replaced it during the read.
    FileRead read();
    // Copies the file to "<stem>.unlesbar-<Unix seconds>.json" beside it, unless a copy
    // with the same bytes lies there already.
    void setAside(const QDateTime& now);
    // The same for a file that belongs to this one (`filePath` beside it), copied to
    // "<stem>.unlesbar-<Unix seconds>.json"; writing this file stays off when that fails.
    void setAsideCompanion(const QString& filePath, const QString& stem, const QDateTime& now);
    // Where the unreadable file was copied to in this process; empty when nothing new was set aside.
    QString setAsidePath() const { return m_setAsidePath; }
    // Every copy set aside so far, in this process or before, that still lies beside the file.
    QStringList setAsideCopies() const;
    // Deletes those copies: they hold what the user deleted everything of.
    void removeSetAsideCopies();
    // Writes atomically unless writing is off; false when the bytes did not reach the disk.
    bool write(const QByteArray& bytes);
    // Reads the file and writes what `merge` makes of it, while no other process of the
    // user may do the same; a merge that gives nothing writes nothing. `merge` is given no
    // file when it is still the one this object read or wrote last: reading it back would
    // cost as much as writing it. False when the bytes did not reach the disk.
    // `afterWrite` runs under the lock once the bytes reached the disk.
    bool update(const std::function<std::optional<QByteArray>(const std::optional<FileRead>& current)>& merge,
                const std::function<void()>& afterWrite = {});
    // Runs `work` while no other process of the user may write the file, telling it whether the
    // file is still the one this object read or wrote last; false when the lock could not be
    // had (lastError() says why) or `work` gave false. Work that succeeded clears lastError().
    bool whileLocked(const std::function<bool(bool unchanged)>& work);
    // The size of the file as this object read or wrote it last; 0 when it knows none.
    qint64 knownSize() const { return m_known ? m_known->size : 0; }

    // What a write on another thread did; finishWrite() takes it in on the owner's thread.
    struct WriteOutcome {
        // `changed`: the file is not one the write could take in, and nothing was written.
        enum class State { written, changed, busy, lockFailed, tooLarge, notWritten };
        State state = State::changed;
        QByteArray bytes;
        std::optional<Stamp> stamp;
    };
    // update() to run on another thread while the owner goes on: `merge` is given the file
    // when it is not the one this object read or wrote last, and gives the bytes to write, or
    // nothing for a file it cannot merge: the state is then `changed`, nothing is written, and
    // the owner updates itself. Only while writable(); nothing else may write through this
    // object until finishWrite() took in its outcome. `afterWrite` runs under the lock once
    // the bytes reached the disk.
    std::function<WriteOutcome()> updateElsewhere(
        std::function<std::optional<QByteArray>(const std::optional<FileRead>& current)> merge,
        std::function<void()> afterWrite = {}) const;
    // False, with lastError() set, unless the bytes reached the disk; false for `changed`
    // with nothing set.
    bool finishWrite(const WriteOutcome& outcome);
    // whileLocked() to run on another thread while the owner goes on; the lock is awaited there.
    std::function<bool()> whileLockedElsewhere(std::function<bool(bool unchanged)> work) const;
    // What such work wrote beside the file (its journal) reached the disk: saving works again.
    void clearError() { setError(QString()); }

    bool writable() const { return m_writable; }
    // A replace or a new file in the folder of `path` survives a power cut once this returns.
    static void syncFolderOf(const QString& path);
    // Empty while everything reached the disk.
    QString lastError() const { return m_lastError; }

private:
    void setError(const QString& error);
    QString notWrittenError(qint64 bytes) const;
    QString fileName() const;
    // Held until the pointer goes; null, with the error set, when another process keeps it.
    std::unique_ptr<FileLock> lock();
    bool writeLocked(const QByteArray& bytes);
    // The write itself, on any thread: the state is set by finishWrite().
    static WriteOutcome writeTo(const QString& path, QByteArray bytes);
    static std::optional<Stamp> stampOf(const QString& path);
    QString lockPath() const;

    QString m_folder;
    QString m_stem;
    std::function<void()> m_onErrorChanged;
    bool m_writable = true;
    QString m_lastError;
    QString m_setAsidePath;
    // The file as this object read or wrote it last, while nobody replaced it since.
    std::optional<Stamp> m_known;
};
