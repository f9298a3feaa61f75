#pragma once

class QAccessibleEvent;

// Screen readers hear of every widget Qt makes: a label's first text, a button's first name,
// each part of a new row showing. Orca reads them one by one, and a chat turn's new rows
// queued so many behind fast typing that it dropped the answer's announcement. While a scope
// lives, the widgets made in it are new to every screen reader, which can only meet them once
// the scope ends, and then reads them as they are: their names, descriptions and showing are
// not sent. The showing of one that announces itself (a notification, a dialog, a menu) is,
// and so is everything about the widgets made before. Scopes nest; the outermost one ends
// the quiet.
class NewWidgetScope {
public:
    NewWidgetScope();
    ~NewWidgetScope();
    NewWidgetScope(const NewWidgetScope&) = delete;
    NewWidgetScope& operator=(const NewWidgetScope&) = delete;

    // Whether the event reaches screen readers as things are now.
    static bool passes(const QAccessibleEvent& event);
};
