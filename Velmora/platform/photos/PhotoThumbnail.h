#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Small pictures of the photo library's images, as the chat shows them.
namespace PhotoThumbnail {
// The image scaled to fill `size` (it may overflow it on one side), decoded at about that
// size off the main thread; none for an unknown id.
QCoro::Task<std::optional<QImage>> of(PhotoLibrary library, QString id, QSize size);
}
