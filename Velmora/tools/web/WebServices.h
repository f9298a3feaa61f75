#pragma once

#include "platform/maps/MapServices.h"
#include "platform/net/AddressPolicy.h"

#include <QSettings>
#include <QString>
#include <QUrl>

// Where the web search, Wikipedia, weather, location and map services send their requests. The hosts are settings so a
// user can pick another instance; a value that carries a scheme ("http://127.0.0.1:8080") is
// taken as the whole base address, which is also how tests reach a loopback server.
struct WebServices {
    static const QString searchHostKey;
    static const QString searchDomainKey;
    static const QString wikipediaHostKey;
    static const QString weatherHostKey;
    static const QString weatherGeocodingHostKey;
    static const QString nominatimHostKey;
    static const QString overpassHostKey;
    static const QString routeHostKey;
    static const QString mapLinkHostKey;
    // Stands for the edition's language code in the Wikipedia host.
    static const QString languagePlaceholder;

    QString searchHost = QStringLiteral("html.duckduckgo.com");
    // The engine's main domain: the results host lies under it, and "<domain>/y.js" marks an ad.
    QString searchDomain = QStringLiteral("duckduckgo.com");
    QString wikipediaHost = QStringLiteral("{lang}.wikipedia.org");
    QString weatherHost = QStringLiteral("api.open-meteo.com");
    QString weatherGeocodingHost = QStringLiteral("geocoding-api.open-meteo.com");
    // Reverse geocoding of the current position.
    QString nominatimHost = QStringLiteral("nominatim.openstreetmap.org");
    // Places of a kind near a point.
    QString overpassHost = QStringLiteral("overpass-api.de");
    // Driving routes.
    QString routeHost = QStringLiteral("router.project-osrm.org");
    // The web map that links in answers open.
    QString mapLinkHost = QStringLiteral("www.openstreetmap.org");
    // Search hits and the pages they lead to come from outside.
    AddressPolicy pagePolicy = AddressPolicy::outside();

    // The hosts from the user's settings file, the defaults where a key is missing or empty.
    static WebServices fromSettings();
    static WebServices fromSettings(const QSettings& settings);

    // The results page ("/html/") without its query.
    QUrl searchPage() const;
    // The Wikipedia edition of a language, without a path.
    QUrl wikipedia(const QString& language) const;
    // The forecast ("/v1/forecast") and the place search ("/v1/search"), without their queries.
    QUrl weatherForecast() const;
    QUrl weatherGeocoding() const;
    // The reverse look-up ("/reverse") of a coordinate, without its query.
    QUrl nominatimReverse() const;
    // The search, Overpass and route endpoints.
    MapServices maps() const;
    // The web map at a path, without a query.
    QUrl mapLink(const QString& path) const;

    bool operator==(const WebServices&) const = default;
};
