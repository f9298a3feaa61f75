#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Reads entries of a zip archive held in memory: stored or deflated, sizes from the central
// directory (no ZIP64). Every lookup parses the directory anew.
class ZipReader {
public:
    struct Entry {
        QString name;  // UTF-8, invalid sequences replaced
        int method = 0;
        qint64 compSize = 0;
        qint64 size = 0;
        qint64 localOffset = 0;

        bool operator==(const Entry&) const = default;
    };

    // A declared size is allocated before inflating, so a forged directory must not be able
    // to ask for gigabytes; nor may many entries together.
    struct Limits {
        qint64 maxEntrySize = qint64(64) * 1024 * 1024;
        qint64 maxTotalInflated = qint64(256) * 1024 * 1024;
    };

    explicit ZipReader(const QByteArray& archive);
    ZipReader(const QByteArray& archive, Limits limits);

    QList<Entry> entries() const;
    // The first entry named `name` or ending in "/" + name, uncompressed; nothing when it is
    // missing, damaged, of another method, inflates to less than declared or breaks a limit.
    std::optional<QByteArray> read(const QString& name);

private:
    std::optional<qsizetype> endRecordPosition() const;
    std::optional<Entry> find(const QString& name) const;
    std::optional<QByteArray> inflated(const Entry& entry, qint64 dataStart);
    quint16 u16(qint64 position) const;
    quint32 u32(qint64 position) const;

    QByteArray m_bytes;
    Limits m_limits;
    qint64 m_inflatedTotal = 0;
};
