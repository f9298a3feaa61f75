/*
 * Gives Qt the application's name, organisation and build-time version, in calls that merely store
 * them.
 */
#include "app/AppIdentity.h"

#include <QCoreApplication>

namespace AppIdentity {

void apply() {
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
}

}
