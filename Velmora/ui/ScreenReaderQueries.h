#pragma once

#include <QObject>

// Notes when a screen reader asks an interface of ours what it holds. Orca reads the app's
// events from a queue, in order: its first question about the widget that took the focus back
// after a dialog shows it has read every event sent before that focus, and a question about a
// notice shows the notice reached it rather than being dropped with a full queue.
class ScreenReaderQueries : public QObject {
    Q_OBJECT
public:
    static ScreenReaderQueries& shared();

    void note(QObject* asked);

signals:
    void asked(QObject* object);

private:
    ScreenReaderQueries() = default;
};
