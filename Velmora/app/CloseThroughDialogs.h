#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QWidget;

// The window asked to close from outside (WM_DELETE_WINDOW: a window manager's close button,
// a session tool) while dialogs are open over it. Qt drops such a request for a window that a
// modal dialog blocks, and with no window manager to close the dialog first, or with a dialog
// withdrawn from outside that left the sheet under it open, nothing else ends the app. The
// dialogs count as cancelled, top one first, and the window closes as it would without them.
class CloseThroughDialogs : public QObject, public QAbstractNativeEventFilter {
public:
    explicit CloseThroughDialogs(QWidget& window);
    ~CloseThroughDialogs() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool asksToClose(const void* clientMessage) const;
    static void cancelDialogs();

    QPointer<QWidget> m_window;
};
