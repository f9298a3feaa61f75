#include "app/WindowLossWatch.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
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
    // Only the server's own notices: one another client sent carries the high bit.
    if (event->response_type == XCB_UNMAP_NOTIFY) {
        watchUnmapped(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
        return false;
    }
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

// A dialog Qt itself hides is no longer visible when the server tells of it. One that is
// still shown was unmapped by another client, or by the window manager (minimised, another
// desktop): a moment later, a window manager that hid it still manages it, and one that did
// not has dropped it as withdrawn.
void WindowLossWatch::watchUnmapped(quintptr nativeWindow) {
    QDialog* dialog = shownDialogWith(nativeWindow);
    if (!dialog)
        return;
    QTimer::singleShot(withdrawalSettleMs, dialog, [dialog, nativeWindow] {
        if (dialog->isVisible() && hasNativeWindow(*dialog, nativeWindow) && isWithdrawn(nativeWindow))
            cancel(*dialog);
    });
}

// Unmapped, and no window manager keeps a state for it (ICCCM's WM_STATE, which a manager
// takes away from a window it lets go of, and which no manager at all never sets).
bool WindowLossWatch::isWithdrawn(quintptr nativeWindow) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const auto window = xcb_window_t(nativeWindow);
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED)
        return false;
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, 8, "WM_STATE"), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return true;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom->atom, atom->atom, 0, 1), nullptr),
        &std::free);
    if (!state || state->type == XCB_ATOM_NONE || xcb_get_property_value_length(state.get()) < 4)
        return true;
    constexpr quint32 withdrawnState = 0;
    return *static_cast<const quint32*>(xcb_get_property_value(state.get())) == withdrawnState;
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
    // No window manager hands the keys on from a window it never saw go: the window under
    // the dialog takes them back, at the control that had them.
    if (QWidget* owner = dialog.parentWidget())
        owner->window()->activateWindow();
}
