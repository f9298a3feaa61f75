#pragma once

#include "support/FixtureServer.h"
#include "tools/web/WebServices.h"

#include <QTcpServer>

// Web services whose hosts are all a fixture server, with search hits
// allowed to lead back to it.
inline QString originOf(const FixtureServer& server) {
    return server.url().adjusted(QUrl::RemovePath).toString();
}

inline WebServices loopbackWebServices(const FixtureServer& server) {
    WebServices services;
    services.searchHost = originOf(server);
    services.wikipediaHost = originOf(server);
    services.weatherHost = originOf(server);
    services.weatherGeocodingHost = originOf(server);
    services.nominatimHost = originOf(server);
    services.overpassHost = originOf(server);
    services.routeHost = originOf(server);
    services.pagePolicy = AddressPolicy::outsideAllowingLoopbackForTests();
    return services;
}

// An origin on 127.0.0.1 where nothing listens any more: every request there is refused.
inline QString closedOrigin() {
    QTcpServer gone;
    gone.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(gone.serverPort());
}
