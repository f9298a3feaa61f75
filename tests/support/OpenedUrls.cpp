/*
 * Registers the object as Qt's handler for the listed schemes, so QDesktopServices calls its open
 * slot by name, and unregisters them at the end.
 */
#include "support/OpenedUrls.h"

#include <QDesktopServices>

namespace {
const char* const schemes[] = {"http", "https", "mailto", "tel", "sms", "file"};
}

OpenedUrls::OpenedUrls() {
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedUrls::~OpenedUrls() {
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void OpenedUrls::open(const QUrl& url) {
    urls.append(url);
}
