#pragma once

#include "documents/CSVTable.h"

#include <QObject>
#include <QString>
#include <optional>

// The chat's current table: the one of the latest sent message that had a table attached.
// It stays for the rest of the process, across new chats, until another table is sent.
// Main thread only.
class TableStore : public QObject {
    Q_OBJECT
public:
    static TableStore& shared();
    // Back to no table and no name, for tests.
    void resetForTesting();

    const std::optional<CSVTable>& current() const { return m_current; }
    QString name() const { return m_name; }
    // Every assignment notifies, also of an equal table.
    void setCurrent(std::optional<CSVTable> table);
    void setName(const QString& name);

signals:
    void currentChanged();
    void nameChanged();

private:
    TableStore() = default;

    std::optional<CSVTable> m_current;
    QString m_name;
};
