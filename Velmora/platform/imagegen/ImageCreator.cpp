/*
 * Supplies the message texts of ImageCreator::Error and an installed() that fails with
 * notSupported.
 */
#include "platform/imagegen/ImageCreator.h"

namespace {
const char* describe(ImageCreator::Error::Kind kind) {
    switch (kind) {
    case ImageCreator::Error::Kind::notSupported: return "image generation is not supported on this computer";
    case ImageCreator::Error::Kind::unavailable: return "the image generator is unavailable";
    case ImageCreator::Error::Kind::backgroundCreationForbidden: return "images are drawn only in the foreground";
    case ImageCreator::Error::Kind::declined: return "the image generator declined the subject";
    }
    // Reached only by a value outside the enumeration.
    return "image generation failed";
}
}

ImageCreator::Error::Error(Kind kind) : std::runtime_error(describe(kind)), kind(kind) {}

QCoro::Task<std::shared_ptr<ImageCreator>> ImageCreator::installed() {
    throw Error(Error::Kind::notSupported);
    // Never reached, but it makes this function a coroutine: the error is kept in the task and
    // thrown when that is awaited.
    co_return std::shared_ptr<ImageCreator>();
}
