#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

class QTimer;

// Tells a screen reader a text wherever the keyboard is: an answer that arrived, a
// translation that shows. Orca speaks a notification when it shows, and nothing of text that
// changes away from the focus; this widget is such a notification, never seen on the screen.
// While a screen reader listens, a text waits until Orca can hear it: the window active again
// (after a dialog, after the start) and Orca past the events sent before, which shows when it
// asks the field that has the focus for its text; where the focus is in no such field, the
// events are timed (NoticeTiming). A text Orca did not ask for is told once more.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    void say(const QString& text);

signals:
    void said(const QString& text);

private:
    struct Told {
        QString text;
        bool again = false;  // told a second time already
    };

    void tellWhenHeard();
    bool awaitsFocusQuery() const;
    bool readerListens() const;
    void tell(const Told& told);
    void judge(const Told& told);
    void windowChanged();
    void asked(QObject* object);

    QList<Told> m_waiting;
    QTimer* m_timer;
    QElapsedTimer m_waitingSince;  // while the window is active
    QElapsedTimer m_activeSince;
    bool m_readerAsked = false;
    bool m_focusAsked = false;  // since the window became active
    QElapsedTimer m_focusAskedAt;
    bool m_taken = false;  // the text told last was asked for
};
