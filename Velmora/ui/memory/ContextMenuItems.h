#pragma once

#include "memory/ContextWindow.h"

class ContextActions;
class QMenu;

// The window menu: rename, condense, clear, delete. The entries act on the copy of the
// window taken when the menu is built.
class ContextMenuItems {
public:
    ContextMenuItems(ContextWindow w, ContextActions& actions);

    void addTo(QMenu& menu) const;

private:
    ContextWindow m_window;
    ContextActions& m_actions;
};
