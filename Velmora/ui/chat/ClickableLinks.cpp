#include "ui/chat/ClickableLinks.h"

#include <QDesktopServices>
#include <QStringList>

namespace ClickableLinks {

bool isClickable(const QUrl& url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel"), QStringLiteral("sms")};
    return url.isValid() && schemes.contains(url.scheme());
}

bool open(const QUrl& url) {
    if (!isClickable(url))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

}
