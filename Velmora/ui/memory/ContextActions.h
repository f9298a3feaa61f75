#pragma once

#include "memory/ContextStore.h"
#include "memory/ContextWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The state of the window menu shared by one screen: which window is being renamed,
// cleared, deleted or condensed, and the last condensing report. Dialogs that show this
// state are attached by ContextActionsHost. Condensing always works on the shared store,
// because the updater does.
class ContextActions : public QObject {
    Q_OBJECT
public:
    explicit ContextActions(ContextStore& store = ContextStore::shared(), QObject* parent = nullptr);

    ContextStore& store() const { return m_store; }

    std::optional<ContextWindow> renameTarget() const { return m_renameTarget; }
    void setRenameTarget(const std::optional<ContextWindow>& window);
    QString renameText() const { return m_renameText; }
    void setRenameText(const QString& text);
    std::optional<ContextWindow> confirmClear() const { return m_confirmClear; }
    void setConfirmClear(const std::optional<ContextWindow>& window);
    std::optional<ContextWindow> confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(const std::optional<ContextWindow>& window);
    std::optional<QUuid> busy() const { return m_busy; }
    void setBusy(const std::optional<QUuid>& id);
    std::optional<QString> info() const { return m_info; }
    void setInfo(const std::optional<QString>& info);
    // Runs after a confirmed delete with the deleted window.
    void setOnDelete(std::function<void(const ContextWindow&)> onDelete) { m_onDelete = std::move(onDelete); }

    // Opens the rename alert, filled with the window's name.
    void rename(const ContextWindow& window);
    // Returns at once; the report lands in `info`.
    void compress(const ContextWindow& window);

    // What the dialogs' buttons do. Saving takes the text exactly as typed: the store
    // trims it and ignores a stale window.
    void saveRename();
    void clearConfirmed(const ContextWindow& window);
    void deleteConfirmed(const ContextWindow& window);

signals:
    void renameTargetChanged();
    void renameTextChanged();
    void confirmClearChanged();
    void confirmDeleteChanged();
    void busyChanged();
    void infoChanged();

private:
    static QCoro::Task<> condense(QPointer<ContextActions> self, ContextWindow window);

    ContextStore& m_store;
    std::optional<ContextWindow> m_renameTarget;
    QString m_renameText;
    std::optional<ContextWindow> m_confirmClear;
    std::optional<ContextWindow> m_confirmDelete;
    std::optional<QUuid> m_busy;
    std::optional<QString> m_info;
    std::function<void(const ContextWindow&)> m_onDelete = [](const ContextWindow&) {};
};
