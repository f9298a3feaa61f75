#pragma once

#include <QIcon>
#include <QImage>

// The tray icon: the app's brand gradient with a white sparkle, drawn here because the
// widget links no app code.
namespace AuroraIcon {

QImage render(int size);
QIcon icon();

}  // namespace AuroraIcon
