/*
 * Turns the requests in a ContextActions into dialogs over the screen. A change signal calls its
 * show method, which opens a dialog if a window is set and none of that kind is open. The answer
 * goes back to the actions, and a finished dialog is dropped from its pointer so that the next
 * request opens a new one.
 */
#include "ui/memory/ContextActionsHost.h"

#include "engine/Lang.h"
#include "ui/Confirmation.h"
#include "ui/memory/ContextActions.h"
#include "ui/memory/MemoryLook.h"
#include "ui/memory/RenameAlert.h"

#include <QMessageBox>

// The screen owns the host through the parent link, so a caller can create one and keep no pointer
// to it.
ContextActionsHost::ContextActionsHost(ContextActions& actions, QWidget* screen)
    : QObject(screen), m_actions(actions), m_screen(screen) {
    connect(&actions, &ContextActions::renameTargetChanged, this, &ContextActionsHost::showRenameAlert);
    connect(&actions, &ContextActions::confirmClearChanged, this, &ContextActionsHost::showClearConfirmation);
    connect(&actions, &ContextActions::confirmDeleteChanged, this, &ContextActionsHost::showDeleteConfirmation);
}

void ContextActionsHost::showRenameAlert() {
    if (!m_actions.renameTarget()) {
        if (m_rename)
            m_rename->close();
        return;
    }
    // A new target while the alert is open keeps that alert; a second is not stacked on it.
    if (m_rename)
        return;
    m_rename = new RenameAlert(m_actions, m_screen);
    m_rename->setAttribute(Qt::WA_DeleteOnClose);
    forgetWhenFinished(m_rename);
    // Returns at once, so the code that changed the target runs on while the alert is open.
    m_rename->open();
}

QString ContextActionsHost::archiveKeepsWords() {
    return Lang::t(QStringLiteral("Die Gespräche, aus denen sie stammen, bleiben im Gesprächsarchiv, bis du sie dort löschst."),
                   QStringLiteral("The exchanges they came from stay in the conversation archive until you delete them there."),
                   QStringLiteral("Samtalen de kommer från finns kvar i samtalsarkivet tills du raderar dem där."));
}

void ContextActionsHost::showClearConfirmation() {
    const auto window = m_actions.confirmClear();
    // An empty window closes nothing here, unlike in showRenameAlert, as it normally comes from
    // the confirmation's own onClose.
    if (!window || m_clear)
        return;
    ContextActions* actions = &m_actions;
    // The last callback must empty confirmClear: otherwise asking again for the same, unchanged
    // window would count as no change in assign, send no signal and open no dialog.
    m_clear = confirmation(
        Lang::t(QStringLiteral("Inhalt leeren?"), QStringLiteral("Clear contents?"), QStringLiteral("Tömma innehållet?")),
        Lang::t(QStringLiteral("Alle Notizen in %1 löschen"), QStringLiteral("Delete all notes in %1"),
                QStringLiteral("Radera alla anteckningar i %1"))
            .arg(MemoryLook::framed(window->name)),
        Lang::t(QStringLiteral("Das Fenster bleibt erhalten, seine Notizen werden gelöscht."),
                QStringLiteral("The window stays, its notes are deleted."),
                QStringLiteral("Fönstret finns kvar, dess anteckningar raderas."))
            + u' ' + archiveKeepsWords(),
        [actions, w = *window] { actions->clearConfirmed(w); },
        [actions] { actions->setConfirmClear(std::nullopt); });
}

void ContextActionsHost::showDeleteConfirmation() {
    const auto window = m_actions.confirmDelete();
    if (!window || m_delete)
        return;
    // The callbacks keep this pointer and a copy of the window, because the local optional is gone
    // by the time a button is pressed.
    ContextActions* actions = &m_actions;
    m_delete = confirmation(
        Lang::t(QStringLiteral("Fenster löschen?"), QStringLiteral("Delete window?"), QStringLiteral("Radera fönstret?")),
        Lang::t(QStringLiteral("%1 endgültig löschen"), QStringLiteral("Delete %1 permanently"),
                QStringLiteral("Radera %1 permanent"))
            .arg(MemoryLook::framed(window->name)),
        Lang::t(QStringLiteral("Fenster und alle seine Notizen werden gelöscht."),
                QStringLiteral("The window and all its notes will be deleted."),
                QStringLiteral("Fönstret och alla dess anteckningar raderas."))
            + u' ' + archiveKeepsWords(),
        [actions, w = *window] { actions->deleteConfirmed(w); },
        [actions] { actions->setConfirmDelete(std::nullopt); });
}

void ContextActionsHost::forgetWhenFinished(QDialog* dialog) {
    // A closed dialog is deleted only later; the next request must get a fresh one.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // One handler serves all three kinds; only a pointer that still names this dialog is
        // reset, so a newer dialog is left alone.
        for (QPointer<QDialog>* open : {&m_rename, &m_clear, &m_delete}) {
            if (*open == dialog)
                *open = nullptr;
        }
    });
}

QDialog* ContextActionsHost::confirmation(const QString& title, const QString& confirm, const QString& message,
                                          std::function<void()> onConfirm, std::function<void()> onClose) {
    QDialog* box = Confirmation::ask(m_screen, title, confirm, message, std::move(onConfirm), std::move(onClose));
    forgetWhenFinished(box);
    return box;
}
