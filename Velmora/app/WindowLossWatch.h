#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

// Tells when the display server destroyed a window's native window while Qt still shows it:
// with no window manager, `xdotool windowclose` does so, and Qt takes no note of it. The app
// would run on without a window, holding the instance lock; a modal dialog gone this way
// would keep waiting for an answer and block the window for good, so it counts as cancelled,
// and so does one withdrawn from outside (unmapped by another client, `xdotool windowunmap`).
class WindowLossWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit WindowLossWatch(QWidget& window);
    ~WindowLossWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The watched window itself is gone.
    void lost();

private:
    static constexpr int withdrawalSettleMs = 250;

    static void watchUnmapped(quintptr nativeWindow);
    static bool isWithdrawn(quintptr nativeWindow);
    static QDialog* shownDialogWith(quintptr nativeWindow);
    static void cancel(QDialog& dialog);

    QPointer<QWidget> m_window;
};
