/*
 * Takes a photo with a camera set up for that one call. The coroutine starts the camera, waits
 * until it is ready, asks for a picture and waits for the signal that brings it. Each wait has its
 * own time limit.
 */
#include "platform/camera/QtCamera.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace {
// A camera needs a moment to start and to set its exposure.
constexpr std::chrono::seconds patience{10};

// The session is declared last so that it is destroyed first, while the camera and capture it
// refers to still exist.
struct Rig {
    QCamera camera{QMediaDevices::defaultVideoInput()};
    QImageCapture capture;
    QMediaCaptureSession session;

    Rig() {
        session.setCamera(&camera);
        session.setImageCapture(&capture);
    }
};
}

bool QtCamera::hasCamera() {
    return !QMediaDevices::videoInputs().isEmpty();
}

QCoro::Task<std::optional<QImage>> QtCamera::takePhoto() {
    if (!hasCamera())
        co_return std::nullopt;
    auto rig = std::make_shared<Rig>();
    rig->camera.start();
    if (!rig->capture.isReadyForCapture()) {
        auto ready = qCoro(&rig->capture, &QImageCapture::readyForCaptureChanged, patience);
        const std::optional<bool> isReady = co_await ready;
        // Both a timeout and a signal saying "not ready" end here.
        if (!isReady || !*isReady)
            co_return std::nullopt;
    }
    if (rig->capture.capture() < 0)
        co_return std::nullopt;
    auto captured = qCoro(&rig->capture, &QImageCapture::imageCaptured, patience);
    const auto taken = co_await captured;
    rig->camera.stop();
    if (!taken)
        co_return std::nullopt;
    // The signal carries the capture's id and then the image.
    co_return std::get<1>(*taken);
}

// C linkage keeps the name plain, as CameraCapture looks it up by that string. The caller owns the
// object.
extern "C" Q_DECL_EXPORT Camera* velmoraCamera() {
    return new QtCamera;
}
