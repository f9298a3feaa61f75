#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

class QTimer;

// Tells a screen reader a text wherever the keyboard is: an answer that arrived, a
// translation that shows. Orca speaks a notification when it shows, and nothing of text that
// changes away from the focus; this widget is such a notification, never seen on the screen.
// While a screen reader listens, a text waits until Orca can hear it (NoticeTiming): the
// window active again after a dialog, the app started, the events before it read; one that
// may have gone unheard is told once more.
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
    void tell(const Told& told);
    void judge(const Told& told);
    void windowChanged();

    QList<Told> m_waiting;
    QTimer* m_timer;
    QElapsedTimer m_waitingSince;  // while the window is active
    QElapsedTimer m_activeSince;
    bool m_windowLeft = false;  // since the last text was told
};
