#pragma once

#include "memory/ContextStore.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QMessageBox;
class QPushButton;
class QVBoxLayout;

// The archived exchanges, newest first, to read, copy and delete. Deleting one, by its
// button or by Delete on its text or button, asks first; afterwards the keyboard stays in
// the list, on the exchange now in its place.
class ArchiveView : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveView(ContextStore& store = ContextStore::shared(), QWidget* parent = nullptr);

    static QString navigationTitle();
    // Where the keyboard starts: the newest exchange's text, none when the archive is empty.
    QWidget* firstFocus() const;
    // The Delete buttons of the rows, newest first.
    QList<QPushButton*> deleteButtons() const { return m_deleteButtons; }
    // The focusable texts of the rows, newest first.
    QList<QWidget*> texts() const { return m_texts; }
    // What a screen reader hears for an exchange's row and text: its first 60 characters.
    static QString openingWords(const QString& exchange);
    static QString readable(const QString& exchange);
    // What a screen reader hears for an exchange's Delete button: the button and the
    // exchange's opening words.
    static QString deleteName(const QString& exchange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    QWidget* row(const MemoryEntry& exchange);
    void askToDelete(const MemoryEntry& exchange);

    ContextStore& m_store;
    QVBoxLayout* m_rows;
    QList<QPushButton*> m_deleteButtons;
    QList<QWidget*> m_texts;
    // The exchange each row's text and button belong to.
    QHash<QObject*, MemoryEntry> m_exchangeOf;
    QPointer<QMessageBox> m_confirmation;
};
