#include "platform/camera/CameraCapture.h"

#include "platform/camera/Camera.h"
#include "platform/process/ModuleLoader.h"

namespace CameraCapture {

namespace {
// Qt Multimedia's camera from the multimedia module, loaded on first use; null without the
// module. Never deleted: a photo may still be awaited while the process exits.
Camera* camera() {
    static Camera* const qtCamera = ModuleLoader::make<Camera>(QStringLiteral("velmora-multimedia"), "velmoraCamera");
    return qtCamera;
}
}

bool hasCamera() {
    return camera() && camera()->hasCamera();
}

QCoro::Task<std::optional<QImage>> takePhoto() {
    if (!camera())
        co_return std::nullopt;
    const std::optional<QImage> photo = co_await camera()->takePhoto();
    co_return photo;
}

}
