#include "platform/scanner/SanePageScanner.h"

#include <QByteArray>
#include <QMutex>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace {

using SaneScanner::Failure;
using SaneScanner::Page;

constexpr int fallbackDotsPerInch = 150;

// Backends end their reader thread with an asynchronous cancel. The first thread that ends
// in a process has glibc load its unwinder under the loader lock; cancelled in there, the
// reader takes the lock with it, and sane_exit's dlclose (like any later dlopen) waits
// forever. One thread of our own ended first leaves nothing to load.
void loadThreadUnwinder() {
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, [](void*) -> void* { pthread_exit(nullptr); }, nullptr) == 0)
            pthread_join(thread, nullptr);
    });
}

// sane_init and sane_exit around every scan, so a scanner plugged in later is found.
class Session {
public:
    Session() { m_ok = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~Session() {
        if (m_handle) {
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
        if (m_ok)
            sane_exit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return m_ok; }
    SANE_Handle handle() const { return m_handle; }
    // Nothing is opened once the stop was requested during the search.
    bool openFirstDevice(const std::stop_token& stop, bool* found) {
        const SANE_Device** devices = nullptr;
        *found = sane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices && devices[0];
        return *found && !stop.stop_requested() && sane_open(devices[0]->name, &m_handle) == SANE_STATUS_GOOD;
    }

private:
    bool m_ok = false;
    SANE_Handle m_handle = nullptr;
};

int resolutionOf(SANE_Handle handle) {
    const SANE_Int count = [&] {
        SANE_Int options = 0;
        sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &options, nullptr);
        return options;
    }();
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option || !option->name || std::strcmp(option->name, SANE_NAME_SCAN_RESOLUTION) != 0)
            continue;
        SANE_Word value = 0;
        if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
            return fallbackDotsPerInch;
        return option->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(value)) : int(value);
    }
    return fallbackDotsPerInch;
}

// Empty when the scanner failed or the stop was requested, which also stops the scanner.
QByteArray readFrame(SANE_Handle handle, const std::stop_token& stop) {
    QByteArray data;
    SANE_Byte buffer[32768];
    for (;;) {
        if (stop.stop_requested()) {
            sane_cancel(handle);
            return {};
        }
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, buffer, SANE_Int(sizeof buffer), &length);
        if (status == SANE_STATUS_EOF)
            return data;
        if (status != SANE_STATUS_GOOD)
            return {};
        data.append(reinterpret_cast<const char*>(buffer), length);
    }
}

// Grey or colour frames of 1 or 8 bits; a scanner that sends colour in three passes is
// not supported.
QImage imageOf(const SANE_Parameters& parameters, const QByteArray& data) {
    const int width = parameters.pixels_per_line;
    const int bytesPerLine = parameters.bytes_per_line;
    if (width <= 0 || bytesPerLine <= 0)
        return {};
    const int lines = parameters.lines > 0 ? parameters.lines : int(data.size() / bytesPerLine);
    if (lines <= 0 || data.size() < qsizetype(lines) * bytesPerLine)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    if (parameters.format == SANE_FRAME_RGB && parameters.depth == 8)
        return QImage(bytes, width, lines, bytesPerLine, QImage::Format_RGB888).copy();
    if (parameters.format == SANE_FRAME_GRAY && parameters.depth == 8)
        return QImage(bytes, width, lines, bytesPerLine, QImage::Format_Grayscale8).copy();
    if (parameters.format == SANE_FRAME_GRAY && parameters.depth == 1) {
        // SANE's line art marks black with a set bit, Qt's mono format white.
        QImage image = QImage(bytes, width, lines, bytesPerLine, QImage::Format_Mono).copy();
        image.invertPixels();
        return image;
    }
    return {};
}

}

std::variant<Page, Failure> SanePageScanner::scanPage(std::stop_token stop) {
    static QMutex oneAtATime;
    const QMutexLocker lock(&oneAtATime);
    if (stop.stop_requested())
        return Failure::cancelled;
    loadThreadUnwinder();
    Session session;
    bool found = false;
    if (!session.ok() || !session.openFirstDevice(stop, &found))
        return stop.stop_requested() ? Failure::cancelled : found ? Failure::scanFailed : Failure::noScanner;
    SANE_Handle handle = session.handle();
    const int dotsPerInch = resolutionOf(handle);
    SANE_Parameters parameters{};
    if (sane_start(handle) != SANE_STATUS_GOOD || sane_get_parameters(handle, &parameters) != SANE_STATUS_GOOD)
        return Failure::scanFailed;
    const QImage image = imageOf(parameters, readFrame(handle, stop));
    if (stop.stop_requested())
        return Failure::cancelled;
    if (image.isNull())
        return Failure::scanFailed;
    return Page{image, dotsPerInch > 0 ? dotsPerInch : fallbackDotsPerInch};
}

// The module's factory.
extern "C" Q_DECL_EXPORT Scanner* velmoraScanner() {
    return new SanePageScanner;
}
