#pragma once

#include "memory/ContextStore.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The editor of one memory window: name, fill level, a new note, the notes, and for the
// core window the profile facts found in other windows. Every change goes to the store.
class WindowDetailView : public QWidget {
    Q_OBJECT
public:
    explicit WindowDetailView(QUuid id, ContextStore& store = ContextStore::shared(), QWidget* parent = nullptr);

    // The stored window, looked up afresh; none once it is gone.
    std::optional<ContextWindow> window() const;
    QString navigationTitle() const;
    std::optional<QString> message() const { return m_message; }
    bool naming() const { return m_naming; }
    // The field of a new note, where the keyboard starts.
    QPlainTextEdit* noteField() const { return m_noteField; }
    // The delete buttons of the notes, in the list's order.
    QList<QWidget*> noteDeleteButtons() const { return m_noteDeleteButtons; }

signals:
    // The editor wants to leave the stack (its window was deleted).
    void dismiss();
    void navigationTitleChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildHeader();
    QGroupBox* buildNewNote();
    void refresh();
    void refreshHeader();
    void refreshEstimate();
    void refreshNotes(const ContextWindow& window);
    void refreshSuggestions(const ContextWindow& window);
    QWidget* noteRow(const MemoryEntry& note, const ContextWindow& window);
    void showNoteMenu(QWidget* row, const MemoryEntry& note, const ContextWindow& window);
    void showMissing();
    void renameTo(const QString& name);
    void suggestName();
    void addNote();
    void setMessage(const std::optional<QString>& message);
    // The line for a note that did not go in: the core is full, or the file was not written.
    void showRefusal(ContextStore::NoteOutcome outcome);
    void setNaming(bool naming);

    static QCoro::Task<> makeName(QPointer<WindowDetailView> self, ContextStore* store, ContextWindow window,
                                  QString source);
    static QCoro::Task<> addNoteText(QPointer<WindowDetailView> self, ContextStore* store, ContextWindow window,
                                     QString text);
    static QCoro::Task<> acceptSuggestion(QPointer<WindowDetailView> self, ContextStore* store,
                                          ContextWindow window, QString text);
    static QCoro::Task<> moveToCore(QPointer<WindowDetailView> self, ContextStore* store, MemoryEntry note,
                                    ContextWindow core);

    QUuid m_id;
    ContextStore& m_store;
    std::optional<QString> m_message;
    bool m_naming = false;
    QString m_title;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_missing = nullptr;
    QLineEdit* m_nameField = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_nameButton = nullptr;
    QProgressBar* m_usageBar = nullptr;
    QLabel* m_usageLine = nullptr;
    QPlainTextEdit* m_noteField = nullptr;
    QList<QWidget*> m_noteDeleteButtons;
    QLabel* m_estimateLine = nullptr;
    QPushButton* m_addButton = nullptr;
    QLabel* m_messageLine = nullptr;
    QVBoxLayout* m_notes = nullptr;
    QGroupBox* m_suggestionsSection = nullptr;
    QVBoxLayout* m_suggestions = nullptr;
    QWidget* m_deleteSection = nullptr;
};
