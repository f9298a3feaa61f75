/*
 * Keeps the process-wide table and its name, and tells listeners when they are set.
 */
#include "documents/TableStore.h"

TableStore& TableStore::shared() {
    static TableStore store;
    return store;
}

void TableStore::resetForTesting() {
    m_current.reset();
    m_name.clear();
}

void TableStore::setCurrent(std::optional<CSVTable> table) {
    m_current = std::move(table);
    emit currentChanged();
}

void TableStore::setName(const QString& name) {
    // An equal name sends no signal.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}
