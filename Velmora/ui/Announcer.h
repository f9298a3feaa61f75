#pragma once

#include <QWidget>

// Tells a screen reader a text wherever the keyboard is: an answer that arrived, a
// translation that shows. Orca speaks a notification when it shows, and nothing of text that
// changes away from the focus; this widget is such a notification, never seen on the screen.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    void say(const QString& text);

signals:
    void said(const QString& text);
};
