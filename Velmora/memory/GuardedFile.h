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
    // "<folder>/<stem>.json", creating the folder when missing; onErrorChanged runs whenever lastError() changes.
    GuardedFile(const QString& folder, const QString& stem, std::function<void()> onErrorChanged);

    QString path() const;
    FileRead read() const;
    // Copies the file to "<stem>.unlesbar-<Unix seconds>.json" beside it, unless a copy
    // with the same bytes lies there already.
    void setAside(const QDateTime& now);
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
    // file when it is still the one this object wrote last: reading it back would cost as
    // much as writing it. False when the bytes did not reach the disk.
    bool update(const std::function<std::optional<QByteArray>(const std::optional<FileRead>& current)>& merge);

    bool writable() const { return m_writable; }
    // Empty while everything reached the disk.
    QString lastError() const { return m_lastError; }

private:
    void setError(const QString& error);
    QString notWrittenError(qint64 bytes) const;
    QString fileName() const;
    // Held until the pointer goes; null, with the error set, when another process keeps it.
    std::unique_ptr<FileLock> lock();
    bool writeLocked(const QByteArray& bytes);
    QString lockPath() const;

    QString m_folder;
    QString m_stem;
    std::function<void()> m_onErrorChanged;
    bool m_writable = true;
    QString m_lastError;
    QString m_setAsidePath;
    // The file as this object wrote it last (device, inode, size, modification time), while
    // nobody replaced it since.
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp() const;
    std::optional<Stamp> m_written;
};
