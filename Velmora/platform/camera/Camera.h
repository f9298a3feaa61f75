#pragma once

#include <QImage>
#include <optional>
#include <qcoro/qcorotask.h>

// The computer's default camera. Implemented in the multimedia module (over Qt Multimedia), so
// inline throughout: the module links none of the app's code. Main thread.
class Camera {
public:
    virtual ~Camera() = default;

    virtual bool hasCamera() = 0;
    // The photo, or none when there is no camera or it gave no picture in time.
    virtual QCoro::Task<std::optional<QImage>> takePhoto() = 0;
};
