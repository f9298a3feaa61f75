#pragma once

#include "memory/ContextStore.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;
class QPushButton;
class QVBoxLayout;

// The archived exchanges, newest first, to read, copy and delete. Deleting one asks first;
// afterwards the keyboard stays in the list, on the exchange now in its place.
class ArchiveView : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveView(ContextStore& store = ContextStore::shared(), QWidget* parent = nullptr);

    static QString navigationTitle();
    // Where the keyboard starts: the newest exchange's text, none when the archive is empty.
    QWidget* firstFocus() const;
    // The Delete buttons of the rows, newest first.
    QList<QPushButton*> deleteButtons() const { return m_deleteButtons; }

private:
    void refresh();
    QWidget* row(const MemoryEntry& exchange);
    void askToDelete(const MemoryEntry& exchange);

    ContextStore& m_store;
    QVBoxLayout* m_rows;
    QList<QPushButton*> m_deleteButtons;
    QList<QWidget*> m_texts;
    QPointer<QMessageBox> m_confirmation;
};
