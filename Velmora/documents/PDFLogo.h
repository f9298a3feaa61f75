#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// The user's logo for the first page of every PDF: one PNG file, "pdf-logo.png" in the data
// folder, at most 800 pixels on its longer side and upright.
namespace PDFLogo {
QString path();
bool isSet();
// Nothing when the file is missing or unreadable.
std::optional<QImage> image();
// Stores the image in any common format as the logo; false when it cannot be decoded or
// written, and an earlier logo then stays.
bool save(const QByteArray& imageFile);
void remove();
}
