#pragma once

#include <QAccessible>

class QComboBox;
class QString;
class QTabBar;
class QWidget;

// What a screen reader hears of a widget where its class alone says the wrong thing. Once
// any of these is called, a plain widget that hands its focus on (a scroll area's viewport)
// no longer reports it focused beside the widget that takes the keys.
namespace Accessibility {
// The role to report for `widget`, in place of its class's: a card that opens something is a
// button, not a frame; a row of a list is a list item, not a filler. Call it before anything
// asks for the widget's accessible interface; the role can change later.
void setRole(QWidget* widget, QAccessible::Role role);
// A widget given a role above that is switched on and off: a screen reader hears it
// checkable, and whether it is on.
void setChecked(QWidget* widget, bool checked);
// On Linux Qt names a combo box by its current entry alone, whatever its accessible name; a
// box set up here is named by `setAccessibleName` and keeps its entry as its value.
void nameByPurpose(QComboBox* box);
// Qt reports the open tab of a tab bar focused at all times, beside the widget that has the
// keyboard, and the bar with it: of a bar set up here only the open tab is focused, and only
// while the bar has the keyboard.
void focusTabsWithBar(QTabBar* bar);
// A name or description set again unchanged still reaches a screen reader as a change, one
// more event in the queue it reads: these set it only when it differs.
void setName(QWidget* widget, const QString& name);
void setDescription(QWidget* widget, const QString& description);
}
