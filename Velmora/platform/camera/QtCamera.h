#pragma once

#include "platform/camera/Camera.h"

// One photo from the computer's default camera through Qt Multimedia, built into the
// multimedia module (CameraCapture loads it).
class QtCamera final : public Camera {
public:
    bool hasCamera() override;
    QCoro::Task<std::optional<QImage>> takePhoto() override;
};
