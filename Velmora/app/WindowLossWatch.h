#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QWidget;

// Tells when the display server destroyed a window's native window while Qt still shows it:
// with no window manager, `xdotool windowclose` does so, and Qt takes no note of it. The app
// would run on without a window, holding the instance lock.
class WindowLossWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit WindowLossWatch(QWidget& window);
    ~WindowLossWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void lost();

private:
    QPointer<QWidget> m_window;
};
