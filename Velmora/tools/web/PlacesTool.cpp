/*
 * Answers questions about places nearby from map data. query turns a message into a search word,
 * search asks the map service for it around a point and ranks what comes back, and answer writes
 * the hits as a Markdown list. Messages are compared in lower case with fixed word lists, so the
 * entries of those lists must be lower case too. No state is kept between calls.
 */
#include "tools/web/PlacesTool.h"

#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "engine/MessageText.h"
#include "platform/maps/GeoMath.h"
#include "platform/maps/Maps.h"
#include "platform/net/UrlQuery.h"
#include "platform/text/NumberFormatter.h"

#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList proximityPhrases{
    u"in der nähe"_s, u"nächste"_s,  u"nächstgelegen"_s, u"hier in der gegend"_s, u"um die ecke"_s,
    u"nearby"_s,      u"near me"_s,  u"nearest"_s,       u"closest"_s,            u"around here"_s,
    u"i närheten"_s,  u"närmaste"_s, u"här i närheten"_s,
};

// German, English, Swedish; the first that matches is searched for.
const QStringList categories{
    u"café"_s,        u"cafe"_s,           u"kaffee"_s,          u"restaurant"_s,   u"pizzeria"_s,
    u"imbiss"_s,      u"tankstelle"_s,     u"ladesäule"_s,       u"ladestation"_s,  u"supermarkt"_s,
    u"apotheke"_s,    u"arzt"_s,           u"krankenhaus"_s,     u"geldautomat"_s,  u"bank"_s,
    u"bäckerei"_s,    u"hotel"_s,          u"parkplatz"_s,       u"werkstatt"_s,    u"baumarkt"_s,
    u"post"_s,        u"coffee"_s,         u"gas station"_s,     u"petrol station"_s, u"charging station"_s,
    u"supermarket"_s, u"grocery"_s,        u"pharmacy"_s,        u"doctor"_s,       u"hospital"_s,
    u"atm"_s,         u"bakery"_s,         u"parking"_s,         u"garage"_s,       u"hardware store"_s,
    u"post office"_s, u"kafé"_s,           u"fik"_s,             u"restaurang"_s,   u"bensinmack"_s,
    u"mack"_s,        u"laddstation"_s,    u"laddstolpe"_s,      u"mataffär"_s,     u"matbutik"_s,
    u"ica"_s,         u"coop"_s,           u"apotek"_s,          u"vårdcentral"_s,  u"sjukhus"_s,
    u"bankomat"_s,    u"uttagsautomat"_s,  u"bageri"_s,          u"hotell"_s,       u"parkering"_s,
    u"verkstad"_s,    u"byggvaruhus"_s,
};

// A category with a space is looked for anywhere in the text, because the set holds single words.
// Other categories must be a whole word, so "atm" is not found in "atmosphere". The form with an
// added "s" may stand anywhere, which lets "hotels" match "hotel".
bool matchesCategory(const QString& category, const QString& lowered, const QSet<QString>& words) {
    if (category.contains(u' '))
        return lowered.contains(category);
    return words.contains(category) || lowered.contains(category + u"s"_s);
}

// The shortest text that reads back as the same number; a whole number keeps ".0".
QString shortestDecimal(double value) {
    // The 'f' format rules out an exponent. 13.4 comes out as "13.4" and stays so, while 52 comes
    // out as "52" and gains its ".0" below.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

// The distance is computed from the two coordinates alone, so it is not a driving distance; 1500
// metres become 1.5 km.
PlacesTool::Hit hitFor(const MapPlace& place, const QString& query, GeoCoordinate centre,
                       const WebServices& services) {
    return PlacesTool::Hit{.name = place.name.value_or(query),
                           .km = GeoMath::metres(centre, place.coordinate) / 1000.0,
                           .address = place.address,
                           .url = PlacesTool::mapLink(services, place.coordinate)};
}

QString bullet(const PlacesTool::Hit& hit, const QLocale& locale) {
    // The name comes from map data and is used twice, in bold and as link text, so it is escaped
    // once for both.
    const QString name = MarkdownText::escaped(hit.name);
    QString line = u"• **"_s + name + u"** – "_s + NumberFormatter::decimal(hit.km, locale, 1, 1) + u" km"_s;
    if (hit.address)
        line += u", "_s + MarkdownText::escaped(*hit.address);
    return line + u" ["_s + name + u"]("_s + hit.url.toString(QUrl::FullyEncoded) + u")"_s;
}

}

namespace PlacesTool {

std::optional<QString> query(const QString& message) {
    const QString lowered = message.toLower();
    // Without a phrase of nearness a category alone is not enough: "Which hotel is best?" gives
    // none.
    if (!MessageText::containsAny(lowered, proximityPhrases))
        return std::nullopt;
    const QStringList letterWords = MessageText::letterWords(lowered);
    const QSet<QString> words(letterWords.cbegin(), letterWords.cend());
    // The order of the list decides, not the order in the message: "restaurant or cafe near me"
    // gives "cafe", which stands earlier in the list.
    for (const QString& category : categories) {
        if (matchesCategory(category, lowered, words))
            return category;
    }
    return std::nullopt;
}

QCoro::Task<QList<Hit>> search(QString query, GeoCoordinate centre, std::shared_ptr<ResearchLog> log,
                               WebServices services) {
    log->add(u"Ortssuche: "_s + query);
    auto searching = Maps::pointsOfInterest(services.maps(), query, centre, kSearchSpanMetres);
    const QList<MapPlace> places = co_await searching;
    // Returning here skips the second log entry, so the log then holds only the search line.
    if (places.isEmpty())
        co_return QList<Hit>();
    QList<Hit> hits;
    for (const MapPlace& place : places) {
        Hit hit = hitFor(place, query, centre, services);
        // The comparison is strict: a hit at exactly 60 km is left out.
        if (hit.km < kReachKm)
            hits.append(std::move(hit));
    }
    // A stable sort keeps the service's order among hits at equal distance.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.km < b.km; });
    // The count is taken before the cut below: with eight hits within reach the log says 8 and the
    // caller gets five. A list shorter than the limit is returned whole by mid.
    log->add(u"Abgerufen: OpenStreetMap (%1 Treffer)"_s.arg(hits.size()));
    co_return hits.mid(0, kMaxHits);
}

QString answer(const QList<Hit>& hits, const QString& query, const QString& place, bool wantsOpen) {
    if (hits.isEmpty()) {
        return Lang::t(u"Ich habe in der Nähe von "_s + place + u" nichts zu „"_s + query + u"“ gefunden."_s,
                       u"I couldn't find anything for “"_s + query + u"” near "_s + place + u"."_s,
                       u"Jag hittade inget för ”"_s + query + u"” nära "_s + place + u"."_s);
    }
    QString text = Lang::t(u"In der Nähe von "_s, u"Near "_s, u"Nära "_s) + place + u":\n"_s;
    const QLocale locale = Lang::ui().locale();
    // The heading ends with a line break and each bullet starts with one, so a blank line
    // separates heading and list while the bullets follow one another directly.
    for (const Hit& hit : hits)
        text += u"\n"_s + bullet(hit, locale);
    if (wantsOpen) {
        text += u"\n\n"_s + Lang::t(u"Ob gerade geöffnet ist, kann ich nicht prüfen. Die Öffnungszeiten stehen oft "
                                     u"in OpenStreetMap."_s,
                                     u"I can't check whether they're open right now. Opening hours are often in "
                                     u"OpenStreetMap."_s,
                                     u"Jag kan inte kontrollera om de har öppet just nu. Öppettiderna finns ofta i "
                                     u"OpenStreetMap."_s);
    }
    return text;
}

QUrl mapLink(const WebServices& services, GeoCoordinate coordinate) {
    const QString lat = shortestDecimal(coordinate.latitude);
    const QString lon = shortestDecimal(coordinate.longitude);
    // The query items place the marker and the fragment sets the view as zoom, latitude and
    // longitude. Latitude 52 and longitude 13.4 give mlat=52.0, mlon=13.4 and the fragment
    // map=18/52.0/13.4.
    QUrl url = UrlQuery::withItems(services.mapLink(u"/"_s), {{u"mlat"_s, lat}, {u"mlon"_s, lon}});
    url.setFragment(u"map=18/"_s + lat + u"/"_s + lon);
    return url;
}

}
