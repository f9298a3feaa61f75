/*
 * Fills a menu with the actions possible for one window. An entry only calls ContextActions, which
 * either does the work or sets the state that opens a dialog. Whether an entry is offered or
 * enabled is decided while the menu is built.
 */
#include "ui/memory/ContextMenuItems.h"

#include "engine/Lang.h"
#include "ui/memory/ContextActions.h"

#include <QIcon>
#include <QMenu>

ContextMenuItems::ContextMenuItems(ContextWindow w, ContextActions& actions)
    : m_window(std::move(w)), m_actions(actions) {}

void ContextMenuItems::addTo(QMenu& menu) const {
    // The entries capture this copy and the pointer instead of this object, which can be a
    // temporary that is gone before a click.
    const ContextWindow w = m_window;
    ContextActions* actions = &m_actions;
    const bool hasNotes = !actions->store().notes(w).isEmpty();

    menu.addAction(QIcon::fromTheme(QStringLiteral("edit-rename")),
                   Lang::t(QStringLiteral("Umbenennen …"), QStringLiteral("Rename …"), QStringLiteral("Byt namn …")),
                   actions, [actions, w] { actions->rename(w); });
    QAction* condense = menu.addAction(
        QIcon::fromTheme(QStringLiteral("tools-wizard")),
        Lang::t(QStringLiteral("Mit KI verdichten"), QStringLiteral("Condense with AI"),
                QStringLiteral("Komprimera med AI")),
        actions, [actions, w] { actions->compress(w); });
    // One condensing blocks the entry for the other windows too, as busy holds a single id.
    condense->setEnabled(hasNotes && !actions->busy());
    menu.addSeparator();
    QAction* clear = menu.addAction(
        QIcon::fromTheme(QStringLiteral("edit-clear")),
        Lang::t(QStringLiteral("Inhalt leeren …"), QStringLiteral("Clear contents …"),
                QStringLiteral("Töm innehållet …")),
        actions, [actions, w] { actions->setConfirmClear(w); });
    clear->setEnabled(hasNotes);
    if (!w.isCore()) {
        menu.addAction(QIcon::fromTheme(QStringLiteral("edit-delete")),
                       Lang::t(QStringLiteral("Fenster löschen …"), QStringLiteral("Delete window …"),
                               QStringLiteral("Radera fönster …")),
                       actions, [actions, w] { actions->setConfirmDelete(w); });
    }
}
