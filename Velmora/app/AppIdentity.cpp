#include "app/AppIdentity.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace AppIdentity {

void apply() {
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.velmora.Velmora"));
}

}
