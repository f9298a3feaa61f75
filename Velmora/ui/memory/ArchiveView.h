#pragma once

#include "memory/ContextStore.h"

#include <QWidget>

class QVBoxLayout;

// The archived exchanges, newest first, to read, copy and delete.
class ArchiveView : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveView(ContextStore& store = ContextStore::shared(), QWidget* parent = nullptr);

    static QString navigationTitle();

private:
    void refresh();
    QWidget* row(const MemoryEntry& exchange);

    ContextStore& m_store;
    QVBoxLayout* m_rows;
};
