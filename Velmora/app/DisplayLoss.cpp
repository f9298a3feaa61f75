/*
 * Hooks into Qt's message handler and uses each message as an occasion to check the X11
 * connection. onLoss() stores the action and installs the handler, forget() clears the action but
 * leaves the handler in place.
 */
#include "app/DisplayLoss.h"

#include <QGuiApplication>
#include <QThread>
#include <utility>
#include <xcb/xcb.h>

namespace {

std::function<void()>& pendingLeave() {
    // Never deleted, so messages logged during static destruction still find a valid object.
    static auto* leave = new std::function<void()>;
    return *leave;
}

QtMessageHandler handlerBefore = nullptr;
bool installed = false;

bool connectionBroke() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (handlerBefore)
        handlerBefore(type, context, message);
    // On the interface thread alone, which owns the hook; only once, and never from inside the
    // leaving.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && pendingLeave() && connectionBroke())
        std::exchange(pendingLeave(), nullptr)();
}

}

namespace DisplayLoss {

void onLoss(std::function<void()> leave) {
    pendingLeave() = std::move(leave);
    // Installing twice would make this handler its own predecessor and recurse without end.
    if (!installed)
        handlerBefore = qInstallMessageHandler(handleMessage);
    installed = true;
}

void forget() {
    pendingLeave() = nullptr;
}

}
