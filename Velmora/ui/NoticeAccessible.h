#pragma once

#include <QAccessibleWidget>

// A notice for a screen reader (Announcer): a notification whose name is the text. A screen
// reader asking for that name is noted (ScreenReaderQueries): the notice reached it.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* notice);

    // Makes every Announcer show so; later calls change nothing.
    static void install();

    QString text(QAccessible::Text kind) const override;
};
