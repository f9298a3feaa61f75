/*
 * Watches raw X11 events for a close request to the window while a modal dialog is up, then
 * dismisses the dialogs and closes the window itself. The native event filter gets each event
 * before Qt handles it; asksToClose() recognises the request and cancelDialogs() clears the way.
 */
#include "app/CloseThroughDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atomNamed(const char* name) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return XCB_ATOM_NONE;
    // The 1 asks only for an existing atom, so an unknown name gives XCB_ATOM_NONE. The reply is
    // allocated with malloc, hence std::free.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}

CloseThroughDialogs::CloseThroughDialogs(QWidget& window) : QObject(&window), m_window(&window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseThroughDialogs::~CloseThroughDialogs() {
    // The window may outlive the application object, and then there is no filter to remove.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool CloseThroughDialogs::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_window || !QApplication::activeModalWidget())
        return false;
    // A close request comes from another client, so it carries the sent-event bit.
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask strips the sent-event bit: 33 sent by a client arrives as 161, and 161 & 0x7f is 33
    // again.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || !asksToClose(message))
        return false;
    cancelDialogs();
    m_window->close();
    // Consumes the event, so Qt does not handle the same request a second time.
    return true;
}

bool CloseThroughDialogs::asksToClose(const void* clientMessage) const {
    const auto* event = static_cast<const xcb_client_message_event_t*>(clientMessage);
    if (event->format != 32 || !m_window->testAttribute(Qt::WA_WState_Created)
        || event->window != xcb_window_t(m_window->internalWinId()))
        return false;
    const xcb_atom_t protocols = atomNamed("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atomNamed("WM_DELETE_WINDOW");
    return protocols != XCB_ATOM_NONE && event->type == protocols && event->data.data32[0] == deleteWindow;
}

// A dialog waiting in its own loop returns from it once this event is through.
void CloseThroughDialogs::cancelDialogs() {
    while (QWidget* top = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
        // One that refuses to go is hidden all the same: the window is closing.
        if (QApplication::activeModalWidget() == top)
            top->hide();
        // Still on top even after hiding: stop here, or the loop would never end.
        if (QApplication::activeModalWidget() == top)
            return;
    }
}
