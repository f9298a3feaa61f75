/*
 * Holds what the window menu is asking about and carries out the answers on the store. Each setter
 * passes through assign, so its signal goes out only on a real change; the host opens dialogs on
 * those signals and the picker redraws itself. Condensing runs as a coroutine that reports through
 * busy and info.
 */
#include "ui/memory/ContextActions.h"

#include "engine/Lang.h"
#include "memory/ContextUpdater.h"
#include "ui/memory/MemoryLook.h"

namespace {
// Stores the value and tells whether it changed, so equal writes notify nobody.
template <typename T>
bool assign(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}
}

ContextActions::ContextActions(ContextStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void ContextActions::setRenameTarget(const std::optional<ContextWindow>& window) {
    if (assign(m_renameTarget, window))
        emit renameTargetChanged();
}

void ContextActions::setRenameText(const QString& text) {
    if (assign(m_renameText, text))
        emit renameTextChanged();
}

void ContextActions::setConfirmClear(const std::optional<ContextWindow>& window) {
    if (assign(m_confirmClear, window))
        emit confirmClearChanged();
}

void ContextActions::setConfirmDelete(const std::optional<ContextWindow>& window) {
    if (assign(m_confirmDelete, window))
        emit confirmDeleteChanged();
}

void ContextActions::setBusy(const std::optional<QUuid>& id) {
    if (assign(m_busy, id))
        emit busyChanged();
}

void ContextActions::setInfo(const std::optional<QString>& info) {
    if (assign(m_info, info))
        emit infoChanged();
}

void ContextActions::rename(const ContextWindow& window) {
    // Its signal lets the host build the alert at once, while renameText is still the old one; the
    // name follows with the next call.
    setRenameTarget(window);
    setRenameText(window.name);
}

void ContextActions::compress(const ContextWindow& window) {
    // The task runs on by itself; it checks that this object still exists after waiting.
    condense(QPointer<ContextActions>(this), window);
}

// Both parameters are copies, since the coroutine outlives the call from compress and a reference
// to the window could dangle.
QCoro::Task<> ContextActions::condense(QPointer<ContextActions> self, ContextWindow window) {
    // Runs within compress itself, as a QCoro task starts at once, so self needs no check before
    // the first co_await.
    self->setBusy(window.id);
    self->setInfo(MemoryLook::framed(window.name) + u' '
                  + Lang::t(QStringLiteral("wird verdichtet …"), QStringLiteral("is being condensed …"),
                            QStringLiteral("komprimeras …")));
    auto condensing = ContextUpdater::compress(window.id);
    const QString report = co_await condensing;
    if (!self)
        co_return;
    self->setInfo(report);
    self->setBusy(std::nullopt);
}

void ContextActions::saveRename() {
    if (m_renameTarget)
        m_store.rename(*m_renameTarget, m_renameText);
    // The host closes the alert when the target becomes empty.
    setRenameTarget(std::nullopt);
}

void ContextActions::clearConfirmed(const ContextWindow& window) {
    m_store.clearNotes(window);
}

void ContextActions::deleteConfirmed(const ContextWindow& window) {
    m_store.deleteWindow(window);
    m_onDelete(window);
}
