#pragma once

#include <QImage>
#include <optional>
#include <qcoro/qcorotask.h>

// One photo from the computer's default camera, with the multimedia module loaded on first
// use; without the module there is no camera. Main thread.
namespace CameraCapture {
bool hasCamera();
// The photo, or none when there is no camera or it gave no picture in time.
QCoro::Task<std::optional<QImage>> takePhoto();
}
