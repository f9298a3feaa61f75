#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Writes zip archives for tests, including broken and hostile ones: a declared size that
// is a lie, an unknown method, sizes only in a trailing data descriptor.
class ZipBuilder {
public:
    struct Entry {
        QString name;
        QByteArray data;
        int method = 8;                      // 0 stored, 8 deflated, anything else as given
        std::optional<quint32> declaredSize; // the uncompressed size written to the directory
        bool dataDescriptor = false;         // local header without sizes, a descriptor after the data
    };

    ZipBuilder& add(Entry entry);
    ZipBuilder& add(const QString& name, const QByteArray& data);
    ZipBuilder& setComment(const QByteArray& comment);
    QByteArray build() const;

    // Raw DEFLATE of the data, as zip entries carry it.
    static QByteArray deflated(const QByteArray& data);

private:
    QList<Entry> m_entries;
    QByteArray m_comment;
};
