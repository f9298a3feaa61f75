#include "app/WindowLossWatch.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

namespace {

// QWidget::destroy() is protected: reached through a member pointer named in a subclass.
struct NativeWindowRelease : QWidget {
    using QWidget::destroy;
};

bool hasNativeWindow(const QWidget& widget, quintptr nativeWindow) {
    return widget.testAttribute(Qt::WA_WState_Created) && widget.internalWinId() == nativeWindow;
}

}

WindowLossWatch::WindowLossWatch(QWidget& window) : QObject(&window), m_window(&window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowLossWatch::~WindowLossWatch() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool WindowLossWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Only the server's own notice: one another client sent carries the high bit.
    if (event->response_type != XCB_DESTROY_NOTIFY)
        return false;
    const quintptr gone = static_cast<const xcb_destroy_notify_event_t*>(message)->window;
    if (m_window && hasNativeWindow(*m_window, gone)) {
        emit lost();
        return false;
    }
    // Answered once this event is through: the dialog's own event loop may be the one
    // delivering it.
    if (QDialog* dialog = shownDialogWith(gone))
        QTimer::singleShot(0, dialog, [dialog] { cancel(*dialog); });
    return false;
}

QDialog* WindowLossWatch::shownDialogWith(quintptr nativeWindow) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && hasNativeWindow(*dialog, nativeWindow))
            return dialog;
    }
    return nullptr;
}

void WindowLossWatch::cancel(QDialog& dialog) {
    const QPointer<QDialog> kept(&dialog);
    dialog.reject();
    if (!kept)
        return;
    dialog.hide();
    // Shown again, it needs a native window of its own: the old one no longer exists.
    const auto release = &NativeWindowRelease::destroy;
    (dialog.*release)(true, true);
}
