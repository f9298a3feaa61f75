#include "app/WindowLossWatch.h"

#include <QCoreApplication>
#include <QWidget>
#include <xcb/xcb.h>

WindowLossWatch::WindowLossWatch(QWidget& window) : QObject(&window), m_window(&window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowLossWatch::~WindowLossWatch() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool WindowLossWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_window || !m_window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Only the server's own notice: one another client sent carries the high bit.
    if (event->response_type != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == xcb_window_t(m_window->effectiveWinId()))
        emit lost();
    return false;
}
