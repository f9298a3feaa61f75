/*
 * Builds the service addresses from host names that the settings may override. fromSettings()
 * starts with the defaults of a fresh WebServices and replaces each host whose key holds text; the
 * address functions then add a missing scheme and the service's fixed path. An object keeps the
 * hosts it was built with, so a changed setting shows only after another fromSettings().
 */
#include "tools/web/WebServices.h"

#include "platform/store/UserDefaults.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A value of nothing but spaces counts as unset, and spaces around a host are cut off.
QString setting(const QSettings& settings, const QString& key, const QString& fallback) {
    const QString value = settings.value(key).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

// The scheme has to be added before parsing: QUrl would read "localhost:8080" as the scheme
// "localhost" with the path "8080".
QUrl baseAddress(const QString& host) {
    return QUrl(host.contains(u"://"_s) ? host : u"https://"_s + host);
}

QUrl endpoint(const QString& host, const QString& path) {
    QUrl url = baseAddress(host);
    // Replaces the path instead of extending it: a base address ending in "/osm" loses that part.
    url.setPath(path);
    return url;
}

}

// These strings are the names under which values are stored, so renaming one makes a saved value
// fall back to its default.
const QString WebServices::searchHostKey = u"searchHost"_s;
const QString WebServices::searchDomainKey = u"searchDomain"_s;
const QString WebServices::wikipediaHostKey = u"wikipediaHost"_s;
const QString WebServices::weatherHostKey = u"weatherHost"_s;
const QString WebServices::weatherGeocodingHostKey = u"weatherGeocodingHost"_s;
const QString WebServices::nominatimHostKey = u"nominatimHost"_s;
const QString WebServices::overpassHostKey = u"overpassHost"_s;
const QString WebServices::routeHostKey = u"routeHost"_s;
const QString WebServices::mapLinkHostKey = u"mapLinkHost"_s;
const QString WebServices::languagePlaceholder = u"{lang}"_s;

WebServices WebServices::fromSettings() {
    return fromSettings(*UserDefaults::open());
}

WebServices WebServices::fromSettings(const QSettings& settings) {
    // Supplies the fallback for each host below. `pagePolicy` has no key and keeps its default.
    WebServices services;
    services.searchHost = setting(settings, searchHostKey, services.searchHost);
    services.searchDomain = setting(settings, searchDomainKey, services.searchDomain);
    services.wikipediaHost = setting(settings, wikipediaHostKey, services.wikipediaHost);
    services.weatherHost = setting(settings, weatherHostKey, services.weatherHost);
    services.weatherGeocodingHost = setting(settings, weatherGeocodingHostKey, services.weatherGeocodingHost);
    services.nominatimHost = setting(settings, nominatimHostKey, services.nominatimHost);
    services.overpassHost = setting(settings, overpassHostKey, services.overpassHost);
    services.routeHost = setting(settings, routeHostKey, services.routeHost);
    services.mapLinkHost = setting(settings, mapLinkHostKey, services.mapLinkHost);
    return services;
}

QUrl WebServices::searchPage() const {
    return endpoint(searchHost, u"/html/"_s);
}

QUrl WebServices::wikipedia(const QString& language) const {
    // Works on a copy because replace() changes the string in place. The placeholder must be gone
    // before parsing, as braces are not valid in a host name: with "de", "{lang}.wikipedia.org"
    // becomes "de.wikipedia.org". A host without the placeholder serves every language.
    QString host = wikipediaHost;
    return baseAddress(host.replace(languagePlaceholder, language));
}

QUrl WebServices::weatherForecast() const {
    return endpoint(weatherHost, u"/v1/forecast"_s);
}

QUrl WebServices::weatherGeocoding() const {
    return endpoint(weatherGeocodingHost, u"/v1/search"_s);
}

QUrl WebServices::nominatimReverse() const {
    return endpoint(nominatimHost, u"/reverse"_s);
}

MapServices WebServices::maps() const {
    return MapServices{.nominatimSearch = endpoint(nominatimHost, u"/search"_s),
                       .overpass = endpoint(overpassHost, u"/api/interpreter"_s),
                       .route = endpoint(routeHost, u"/route/v1/driving"_s)};
}

QUrl WebServices::mapLink(const QString& path) const {
    return endpoint(mapLinkHost, path);
}
