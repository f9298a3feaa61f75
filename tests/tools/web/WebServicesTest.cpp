/*
 * Checks how the addresses of the web services are put together, first from the built-in hosts and
 * then from hosts read out of settings. Each accessor joins a configured host with a fixed path,
 * so the expected URLs show both parts.
 */
#include "tools/web/WebServices.h"
#include "support/QtPrinters.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(WebServices, PublicHostsByDefaultAndTheLanguageAsFirstLabel) {
    const WebServices services;
    EXPECT_EQ(services.searchPage(), QUrl(u"https://html.duckduckgo.com/html/"_s));
    // The language code becomes the first label of the host, so "de" and "sv" lead to different
    // Wikipedia editions.
    EXPECT_EQ(services.wikipedia(u"de"_s), QUrl(u"https://de.wikipedia.org"_s));
    EXPECT_EQ(services.wikipedia(u"sv"_s), QUrl(u"https://sv.wikipedia.org"_s));
    EXPECT_EQ(services.pagePolicy, AddressPolicy::outside());
    EXPECT_EQ(services.weatherForecast(), QUrl(u"https://api.open-meteo.com/v1/forecast"_s));
    EXPECT_EQ(services.weatherGeocoding(), QUrl(u"https://geocoding-api.open-meteo.com/v1/search"_s));
    EXPECT_EQ(services.nominatimReverse(), QUrl(u"https://nominatim.openstreetmap.org/reverse"_s));
    // The map search shares its host with the reverse lookup above; only the path differs.
    EXPECT_EQ(services.maps(), (MapServices{QUrl(u"https://nominatim.openstreetmap.org/search"_s),
                                            QUrl(u"https://overpass-api.de/api/interpreter"_s),
                                            QUrl(u"https://router.project-osrm.org/route/v1/driving"_s)}));
    EXPECT_EQ(services.mapLink(u"/directions"_s), QUrl(u"https://www.openstreetmap.org/directions"_s));
}

TEST(WebServices, HostsComeFromTheSettingsAndMayCarryTheirScheme) {
    QTemporaryDir folder;
    // A file in a temporary folder keeps the user's own settings out of the test. The folder is
    // declared first and therefore destroyed last, after QSettings has written its pending values.
    QSettings settings(folder.filePath(u"Velmora.conf"_s), QSettings::IniFormat);
    // A host that names its scheme keeps it, as the http address with port 8080 does here. One
    // without a scheme, such as geo.example.org below, gets https.
    settings.setValue(WebServices::searchHostKey, u"http://127.0.0.1:8080"_s);
    settings.setValue(WebServices::searchDomainKey, u"  "_s);
    // {lang} marks where the language code goes, so "en" gives en.wiki.example.org.
    settings.setValue(WebServices::wikipediaHostKey, u"{lang}.wiki.example.org"_s);
    settings.setValue(WebServices::weatherHostKey, u"http://127.0.0.1:8081"_s);
    settings.setValue(WebServices::weatherGeocodingHostKey, u"geo.example.org"_s);
    // This one key moves both the reverse lookup and the map search. The brackets of the IPv6
    // address must survive, or its colons could not be told from the one before the port.
    settings.setValue(WebServices::nominatimHostKey, u"http://[::1]:8082"_s);
    settings.setValue(WebServices::overpassHostKey, u"overpass.example.org"_s);
    settings.setValue(WebServices::routeHostKey, u"http://127.0.0.1:5000"_s);
    settings.setValue(WebServices::mapLinkHostKey, u"map.example.org"_s);

    const WebServices services = WebServices::fromSettings(settings);
    EXPECT_EQ(services.searchPage(), QUrl(u"http://127.0.0.1:8080/html/"_s));
    EXPECT_EQ(services.searchDomain, u"duckduckgo.com"_s);  // blank: the default
    EXPECT_EQ(services.wikipedia(u"en"_s), QUrl(u"https://en.wiki.example.org"_s));
    EXPECT_EQ(services.weatherForecast(), QUrl(u"http://127.0.0.1:8081/v1/forecast"_s));
    EXPECT_EQ(services.weatherGeocoding(), QUrl(u"https://geo.example.org/v1/search"_s));
    EXPECT_EQ(services.nominatimReverse(), QUrl(u"http://[::1]:8082/reverse"_s));
    EXPECT_EQ(services.maps(), (MapServices{QUrl(u"http://[::1]:8082/search"_s),
                                            QUrl(u"https://overpass.example.org/api/interpreter"_s),
                                            QUrl(u"http://127.0.0.1:5000/route/v1/driving"_s)}));
    EXPECT_EQ(services.mapLink(u"/"_s), QUrl(u"https://map.example.org/"_s));
}
