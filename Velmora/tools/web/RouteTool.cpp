/*
 * Recognises driving questions, finds the two places in them and answers with distance, time and a
 * map link. isRouteQuestion decides by phrases and patterns. The places come either from places,
 * which uses patterns alone, or from extract, which asks the language model and checks its answer
 * against the text. route needs both names, resolves them to coordinates and asks for the drive
 * between them; answer then words the finished Route. Failures in route reach the caller as an
 * absent value and the user through the research log.
 */
#include "tools/web/RouteTool.h"

#include "engine/Grounding.h"
#include "engine/Lang.h"
#include "engine/MessageText.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/maps/Maps.h"
#include "platform/net/UrlQuery.h"
#include "platform/text/NumberFormatter.h"
#include "platform/text/Regex.h"

#include <QJsonArray>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// These are compared with the lower-cased message, so new entries must be lower case. "wie lange
// fahr" stops short on purpose of its ending: it covers "fahre" as well as "fahren".
const QStringList routePhrases{
    u"wie lange fahr"_s, u"fahrzeit"_s,     u"wie weit"_s,
    u"entfernung"_s,     u"verkehr"_s,      u"stau"_s,       u"wegbeschreibung"_s, u"route"_s,
    u"how long to drive"_s, u"how long does it take to drive"_s, u"driving time"_s,
    u"how far"_s,        u"traffic"_s,      u"directions"_s, u"hur lång tid tar det att köra"_s,
    u"restid"_s,         u"hur långt"_s,    u"avstånd"_s,    u"trafik"_s,
    u"vägbeskrivning"_s,
};

// Words of driving somewhere: they ask for a route in a question or a request, while a
// statement only tells where the user goes ("Erst fahre ich nach Köln, dann nach Hamburg.").
const QStringList tripPhrases{u"fahre ich"_s, u"fahren nach"_s, u"drive to"_s, u"köra till"_s};

bool asksForATrip(const QString& lowered) {
    // Each match is one sentence together with its closing mark, if it has one. The possessive
    // quantifier keeps the matcher from giving characters back.
    static const Regex sentence(u"[^.!?\\n]++[.!?\\n]?"_s);
    for (const RegexMatch& match : sentence.allMatches(lowered)) {
        const QString text = match.text();
        // Only a full stop marks a statement. "Wann fahre ich nach Köln?" counts, and so do the
        // same words with no mark at the end, while "Morgen fahre ich nach Köln." does not.
        if (!text.endsWith(u'.') && MessageText::containsAny(text, tripPhrases))
            return true;
    }
    return false;
}

// One or two capitalised words.
const QString placeName = u"([A-ZÄÖÜÅ][\\p{L}\\-]+(?:\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+)?)"_s;

const QString extractInstructions =
    u"Du liest aus Nachrichten Start und Ziel einer Fahrt heraus. Nur Ortsnamen, die im Text stehen."_s;

// The schema requires both keys, so the guides ask for an empty string when a place is not named;
// grounded later turns that into an absent name.
const QString zielGuide = u"Ortsname des Ziels, genau wie im Text geschrieben. Leer, wenn kein Ziel genannt ist."_s;
const QString startGuide = u"Ortsname des Starts, genau wie im Text geschrieben. Leer, wenn kein Start genannt ist."_s;

// The pattern must capture the start as group 1 and the destination as group 2. placeName contains
// exactly one capturing group, so a pattern that uses it twice gets these numbers; another
// capturing group inside it would shift them.
std::optional<RouteTool::Places> twoNames(const Regex& pattern, const QString& message) {
    const std::optional<RegexMatch> match = pattern.firstMatch(message);
    if (!match || match->group(1).isNull() || match->group(2).isNull())
        return std::nullopt;
    return RouteTool::Places{match->group(1), match->group(2)};
}

// Kept only when it is not blank and the text mentions it.
std::optional<QString> grounded(const QString& value, const QString& text) {
    const QString name = value.trimmed();
    if (name.isEmpty() || !Grounding::mentions(name, text))
        return std::nullopt;
    return name;
}

// The prefix is the same in each language; only the reason after it follows the interface.
QString failure(const QString& de, const QString& en, const QString& sv) {
    return u"Fehler: "_s + Lang::t(de, en, sv);
}

// The link carries the place names as the caller gave them, not the coordinates that route looked
// up.
QUrl directionsLink(const WebServices& services, const QString& from, const QString& to) {
    return UrlQuery::withItems(services.mapLink(u"/directions"_s),
                               {{u"engine"_s, u"fossgis_osrm_car"_s}, {u"from"_s, from}, {u"to"_s, to}});
}

QString distanceText(double km) {
    // Short distances keep one decimal and others none: 9.5 stays 9.5, while 12.4 is shown as 12.
    const int decimals = km < 10 ? 1 : 0;
    return NumberFormatter::decimal(km, Lang::ui().locale(), decimals, decimals);
}

QString durationText(int minutes) {
    if (minutes < 60)
        return QString::number(minutes) + u" min"_s;
    // Integer division and remainder split the time: 135 minutes give 2 and 15. Exactly 60 give 1
    // and 0, and the zero minutes are written out.
    const QString hours = QString::number(minutes / 60);
    const QString rest = QString::number(minutes % 60);
    return Lang::t(hours + u" Std. "_s + rest + u" Min."_s, hours + u" h "_s + rest + u" min"_s,
                   hours + u" tim "_s + rest + u" min"_s);
}

}

namespace RouteTool {

QJsonObject Ziel::schema() {
    const QJsonObject properties{{u"ziel"_s, QJsonObject{{u"type"_s, u"string"_s}, {u"description"_s, zielGuide}}},
                                 {u"start"_s, QJsonObject{{u"type"_s, u"string"_s}, {u"description"_s, startGuide}}}};
    return QJsonObject{{u"title"_s, u"Ziel"_s},
                       {u"type"_s, u"object"_s},
                       {u"properties"_s, properties},
                       {u"required"_s, QJsonArray{u"ziel"_s, u"start"_s}},
                       {u"additionalProperties"_s, false}};
}

// A missing key reads as an undefined value, which is no string, so it is refused like a wrong
// type. Empty strings pass, since they stand for a place that was not named.
std::optional<Ziel> Ziel::fromJson(const QJsonObject& record) {
    const QJsonValue ziel = record.value(u"ziel"_s);
    const QJsonValue start = record.value(u"start"_s);
    if (!ziel.isString() || !start.isString())
        return std::nullopt;
    return Ziel{ziel.toString(), start.toString()};
}

bool isRouteQuestion(const QString& message) {
    const QString lowered = message.toLower();
    if (MessageText::containsAny(lowered, routePhrases) || asksForATrip(lowered))
        return true;
    // This pattern tells names by their capitals, so it needs the original message and not the
    // lower-cased one. It is anchored at both ends: "Berlin nach Hamburg?" matches, while "Ein
    // Brief nach Hamburg kam an." does not.
    static const Regex bareForm(
        u"^\\s*[A-ZÄÖÜÅ][\\p{L}\\-]+(\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+)?\\s+(nach|to|till)\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+\\s*[?.!]?\\s*$"_s);
    return bareForm.matches(message);
}

Places places(const QString& message) {
    static const Regex fromTo(u"(?:von|ab|from|från)\\s+"_s + placeName + u"\\s+(?:nach|bis|zu|to|till)\\s+"_s + placeName);
    static const Regex leading(u"^\\s*"_s + placeName + u"\\s+(?:nach|to|till)\\s+"_s + placeName);
    static const Regex destinationOnly(u"(?:nach|to|till)\\s+"_s + placeName);
    // The patterns that yield both names are tried first, because destinationOnly would also match
    // such messages and lose the start. "Wie weit ist es von Berlin nach Hamburg?" is settled by
    // fromTo, "Berlin nach Hamburg" by leading.
    for (const Regex* pattern : {&fromTo, &leading}) {
        if (const std::optional<Places> found = twoNames(*pattern, message))
            return *found;
    }
    // "Wie lange fahre ich nach Hamburg?" ends up here: the destination is Hamburg and the start
    // stays absent, for the caller to fill in.
    const std::optional<RegexMatch> match = destinationOnly.firstMatch(message);
    if (!match)
        return {};
    return Places{std::nullopt, match->group(1)};
}

QCoro::Task<Places> extract(QString text) {
    std::optional<Ziel> ziel;
    try {
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, extractInstructions);
        const GenerationOptions options = GenerationOptions::greedySampling().limitedTo(Ziel::maxRecordTokens);
        auto responding = session.respond(text, Ziel::schema(), options, true);
        const QJsonObject record = co_await responding;
        ziel = Ziel::fromJson(record);
    } catch (...) {
        // Whatever the session throws ends here, so a caller sees a failed model the same way as a
        // text that names no places.
        co_return Places{};
    }
    if (!ziel)
        co_return Places{};
    // Each name is checked on its own, so unlike places this can return a start without a
    // destination. A name the model made up is dropped and the other one kept.
    co_return Places{grounded(ziel->start, text), grounded(ziel->ziel, text)};
}

// The parameters are taken by value because the coroutine keeps using them after it suspends, when
// a caller's own objects may be gone.
QCoro::Task<std::optional<Route>> route(QString from, QString to, std::shared_ptr<ResearchLog> log,
                                        WebServices services) {
    log->add(u"Route: "_s + from + u" → "_s + to);
    const MapServices maps = services.maps();
    const QString notFound = failure(u"Ort nicht gefunden"_s, u"place not found"_s, u"platsen hittades inte"_s);
    // The lookups run one after the other, so an unknown start ends the work before the
    // destination is asked for. Each failure is logged before returning, as the absent result
    // carries no reason.
    auto findingStart = Maps::address(maps, from);
    const std::optional<MapPlace> start = co_await findingStart;
    if (!start) {
        log->add(notFound);
        co_return std::nullopt;
    }
    auto findingDestination = Maps::address(maps, to);
    const std::optional<MapPlace> destination = co_await findingDestination;
    if (!destination) {
        log->add(notFound);
        co_return std::nullopt;
    }
    auto driving = Maps::drive(maps, start->coordinate, destination->coordinate);
    const std::optional<DrivingRoute> drive = co_await driving;
    if (!drive) {
        log->add(failure(u"keine Route gefunden"_s, u"no route found"_s, u"ingen rutt hittades"_s));
        co_return std::nullopt;
    }
    log->add(u"Abgerufen: OpenStreetMap"_s);
    // The route keeps the names it was called with, not those of the places found. Seconds are
    // rounded to the nearest minute, halves upwards: 5430 seconds are 90.5 minutes and become 91.
    co_return Route{.from = from,
                    .to = to,
                    .km = drive->metres / 1000.0,
                    .minutes = int(std::lround(drive->seconds / 60.0)),
                    .mapsURL = directionsLink(services, from, to)};
}

QString answer(const Route& route, bool asksTraffic) {
    const QString km = distanceText(route.km);
    const QString duration = durationText(route.minutes);
    QString text = Lang::t(u"Von "_s + route.from + u" nach "_s + route.to + u" sind es mit dem Auto etwa **"_s + km +
                               u" km**, die Fahrt dauert bei Abfahrt jetzt rund **"_s + duration + u"**."_s,
                           u"From "_s + route.from + u" to "_s + route.to + u" it is about **"_s + km +
                               u" km** by car; leaving now, the drive takes around **"_s + duration + u"**."_s,
                           u"Från "_s + route.from + u" till "_s + route.to + u" är det ungefär **"_s + km +
                               u" km** med bil, och om du åker nu tar resan cirka **"_s + duration + u"**."_s);
    if (asksTraffic) {
        // The route service knows no traffic; the note says so instead of promising it.
        text += u" "_s + Lang::t(u"Die Fahrzeit berücksichtigt keine aktuelle Verkehrslage; Staus, Unfälle und "
                                  u"Baustellen sind darin nicht enthalten."_s,
                                  u"The time does not include current traffic; congestion, accidents and roadworks "
                                  u"are not part of it."_s,
                                  u"Restiden tar inte hänsyn till aktuell trafik; köer, olyckor och vägarbeten ingår "
                                  u"inte."_s);
    }
    const QString linkText =
        Lang::t(u"Route in OpenStreetMap öffnen"_s, u"Open route in OpenStreetMap"_s, u"Öppna rutten i OpenStreetMap"_s);
    // Full encoding keeps the space of a name such as "Bad Homburg" out of the link target, where
    // it would break the Markdown link.
    return text + u"\n\n["_s + linkText + u"]("_s + route.mapsURL.toString(QUrl::FullyEncoded) + u")"_s;
}

}
