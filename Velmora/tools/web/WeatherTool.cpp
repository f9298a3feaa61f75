/*
 * Fetches forecasts from Open-Meteo and serves them both as data and as German text for a language
 * model's tool call. call checks that the place was really named, then fetch, forecast and load
 * lead to two requests: a place search and the forecast for its coordinates. Two caches shared by
 * the whole process, one for places and one for forecasts, hold results for ten minutes under the
 * lower-cased name. Failed requests travel as Unreadable exceptions and end in load or knowsPlace.
 */
#include "tools/web/WeatherTool.h"

#include "engine/Grounding.h"
#include "platform/lm/ToolSchema.h"
#include "platform/net/HttpClient.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/TextFold.h"
#include "tools/web/LocationService.h"
#include "tools/web/OpenMeteo.h"

#include <QHash>
#include <QJsonDocument>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 freshSeconds = 600;
// Limits only the text for the model; the Forecast itself keeps all its days.
constexpr qsizetype daysForTheModel = 7;

struct Stored {
    QDateTime at;
    WeatherTool::Forecast forecast;
};

// Lives on the main thread like every caller of the client.
QHash<QString, Stored>& recent() {
    static QHash<QString, Stored> forecasts;
    return forecasts;
}

struct Found {
    QDateTime at;
    OpenMeteo::Hit hit;
};

// The place search's hit per lower-cased name, kept as long as a forecast.
QHash<QString, Found>& placesFound() {
    static QHash<QString, Found> hits;
    return hits;
}

// A failed request or a body that is not JSON: the description for the log.
struct Unreadable {
    QString description;
};

// Throws Unreadable for a failed request as well as for a broken body, so whoever awaits it must
// catch that or pass it on.
QCoro::Task<QJsonDocument> fetchJson(QUrl url) {
    const HttpRequest request{.url = url, .policy = AddressPolicy::trustedHosts()};
    const HttpResponse response = co_await HttpClient::shared().get(request);
    if (!response.ok())
        throw Unreadable{response.errorText};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw Unreadable{error.errorString()};
    co_return document;
}

// Only hits are stored, so a name that was not found is searched again on the next call.
// Unreadable passes through to load and knowsPlace, which catch it.
QCoro::Task<std::optional<OpenMeteo::Hit>> searchPlace(QString place, WebServices services, Clock clock) {
    const QString key = TextFold::lower(place);
    // The iterator is used up before the first co_await. Kept beyond it, it could be left invalid
    // by another call's insert.
    if (const auto found = placesFound().constFind(key);
        found != placesFound().cend() && found->at.secsTo(clock()) < freshSeconds)
        co_return found->hit;
    auto searching = fetchJson(OpenMeteo::searchUrl(services.weatherGeocoding(), place));
    const QJsonDocument search = co_await searching;
    const std::optional<OpenMeteo::Hit> hit = OpenMeteo::firstHit(search);
    if (hit)
        placesFound().insert(key, {clock(), *hit});
    co_return hit;
}

// Gives no value when the place is not found, when the answer holds no usable days, or when a
// request fails. The returned place is the label from the search, not the name as typed.
QCoro::Task<std::optional<WeatherTool::Forecast>> load(QString place, std::shared_ptr<ResearchLog> log,
                                                        WebServices services, Clock clock) {
    log->add(u"Wetter: "_s + place);
    try {
        auto searching = searchPlace(place, services, clock);
        const std::optional<OpenMeteo::Hit> hit = co_await searching;
        if (!hit) {
            log->add(u"Fehler: Ort nicht gefunden ("_s + place + u")"_s);
            co_return std::nullopt;
        }
        auto asking = fetchJson(OpenMeteo::forecastUrl(services.weatherForecast(), hit->latitude, hit->longitude));
        const QJsonDocument answer = co_await asking;
        // Read after the answer has arrived and used for both days and hours, so the two lists
        // refer to the same moment.
        const QDateTime now = clock();
        const auto days = OpenMeteo::days(answer, now);
        if (!days)
            co_return std::nullopt;
        log->add(u"Abgerufen: Open-Meteo für "_s + hit->label);
        co_return WeatherTool::Forecast{.place = hit->label, .days = *days, .hours = OpenMeteo::hours(answer, now)};
    } catch (const Unreadable& failure) {
        log->add(u"Fehler: "_s + failure.description);
        co_return std::nullopt;
    }
}

// The language is fixed to German whatever the interface uses, because this text goes to the model
// along with German tool descriptions.
QString dayLine(const WeatherTool::Day& day) {
    static const QLocale german(QLocale::German, QLocale::Germany);
    return DateFormatter::withPattern(day.date, u"EEEE, d. MMMM"_s, german, day.date.timeZone()) + u": "_s +
           WeatherTool::describe(day.code, Lang::de) + u", "_s + QString::number(day.tmin) + u" bis "_s +
           QString::number(day.tmax) + u" °C, Niederschlag "_s + OpenMeteo::shortestDecimal(day.rain) + u" mm\n"_s;
}

bool within(qint64 code, qint64 first, qint64 last) {
    return code >= first && code <= last;
}

}

WeatherTool::WeatherTool(std::shared_ptr<ResearchLog> log)
    : WeatherTool(std::move(log), WebServices::fromSettings(), systemClock()) {}

// log must not be null, as call and load write to it without a check. Passing services and clock
// allows other servers and a controlled time.
WeatherTool::WeatherTool(std::shared_ptr<ResearchLog> log, WebServices services, Clock clock)
    : m_log(std::move(log)), m_services(std::move(services)), m_clock(std::move(clock)) {}

QString WeatherTool::name() const {
    return u"wetter"_s;
}

QString WeatherTool::description() const {
    return u"Liefert die echte Wettervorhersage für einen Ort für heute und die nächsten Tage, mit Datum, "
           u"Temperaturen und Niederschlag."_s;
}

QJsonObject WeatherTool::parameters() const {
    // The key "ort" must match the one read in call; otherwise the place would arrive there as an
    // empty string.
    return ToolSchema::strings({{u"ort"_s, u"Name des Ortes, genau so, wie ihn der Nutzer genannt hat oder wie er im "
                                           u"Kontext steht. Nie raten."_s}});
}

QCoro::Task<QString> WeatherTool::call(QJsonObject arguments) {
    const QString place = arguments.value(u"ort"_s).toString();
    // The current place counts as named: the user asked about "here".
    const QString grounding = Grounding::shared().text() + u"\n"_s +
                              LocationService::shared().lastPlaceName().value_or(QString());
    // Keeps a place the model made up from being looked up. No request is sent, and the returned
    // text tells the model to ask the user instead.
    if (!Grounding::mentions(place, grounding)) {
        m_log->add(u"Wetter: kein Ort genannt (Modell riet \""_s + place + u"\")"_s);
        co_return u"Der Nutzer hat keinen Ort genannt, und im Kontext steht keiner. Frage den Nutzer, für welchen Ort "
                  u"er das Wetter möchte."_s;
    }
    // fetch takes its arguments by value, so the running request has its own copies and does not
    // rely on the members of this object.
    auto fetching = fetch(place, m_log, m_services, m_clock);
    co_return co_await fetching;
}

// A stored forecast is served while it is under 600 seconds old: at 599 it is reused, at 600 it is
// loaded again. A failed load is not stored, so the next call tries again at once.
QCoro::Task<std::optional<WeatherTool::Forecast>> WeatherTool::forecast(QString place, std::shared_ptr<ResearchLog> log,
                                                                        WebServices services, Clock clock) {
    const QString key = TextFold::lower(place);
    const auto stored = recent().constFind(key);
    if (stored != recent().cend() && stored->at.secsTo(clock()) < freshSeconds)
        co_return stored->forecast;
    auto loading = load(place, log, services, clock);
    std::optional<Forecast> loaded = co_await loading;
    if (loaded)
        recent().insert(key, {clock(), *loaded});
    co_return loaded;
}

// false can also mean that the search request failed. A hit stays in the place cache, so a
// forecast for the same name soon afterwards skips the search.
QCoro::Task<bool> WeatherTool::knowsPlace(QString place, WebServices services, Clock clock) {
    try {
        auto searching = searchPlace(place, std::move(services), std::move(clock));
        const std::optional<OpenMeteo::Hit> hit = co_await searching;
        co_return hit.has_value();
    } catch (const Unreadable&) {
        co_return false;
    }
}

QCoro::Task<QString> WeatherTool::fetch(QString place, std::shared_ptr<ResearchLog> log, WebServices services,
                                        Clock clock) {
    auto loading = forecast(place, log, std::move(services), std::move(clock));
    const std::optional<Forecast> found = co_await loading;
    co_return forecastText(found, place);
}

QString WeatherTool::forecastText(const std::optional<Forecast>& forecast, const QString& place) {
    if (!forecast)
        return u"Keine Wetterdaten für "_s + place + u"."_s;
    QString text = u"Wetter für "_s + forecast->place + u":\n"_s;
    // QList::first must not be asked for more entries than there are, hence the minimum: 14 days
    // give 7 lines, 3 days give 3.
    for (const Day& day : forecast->days.first(std::min(daysForTheModel, forecast->days.size())))
        text += dayLine(day);
    return text;
}

// Codes in the gaps between the ranges, such as 4 or 60, fall through to "changeable". A language
// other than German or English gets the Swedish word.
QString WeatherTool::describe(qint64 code, Lang lang) {
    const auto words = [lang](const char* de, const char* en, const char* sv) {
        return QString::fromUtf8(lang == Lang::de ? de : lang == Lang::en ? en : sv);
    };
    if (code == 0)
        return words("sonnig", "sunny", "soligt");
    if (code == 1)
        return words("überwiegend sonnig", "mostly sunny", "mestadels soligt");
    if (code == 2)
        return words("teils bewölkt", "partly cloudy", "växlande molnighet");
    if (code == 3)
        return words("bedeckt", "overcast", "mulet");
    if (code == 45 || code == 48)
        return words("Nebel", "fog", "dimma");
    if (within(code, 51, 57))
        return words("Nieselregen", "drizzle", "duggregn");
    if (within(code, 61, 67))
        return words("Regen", "rain", "regn");
    if (within(code, 71, 77))
        return words("Schnee", "snow", "snö");
    if (within(code, 80, 82))
        return words("Regenschauer", "showers", "regnskurar");
    if (code == 85 || code == 86)
        return words("Schneeschauer", "snow showers", "snöbyar");
    if (within(code, 95, 99))
        return words("Gewitter", "thunderstorm", "åska");
    return words("wechselhaft", "changeable", "växlande");
}

QString WeatherTool::icon(qint64 code) {
    const auto emoji = [](char32_t pictograph) {
        // U+FE0F asks for the emoji form of the sign before it; without it, signs such as U+2600
        // may be drawn as plain text symbols.
        const char32_t points[] = {pictograph, 0xFE0F};
        return QString::fromUcs4(points, 2);
    };
    if (code == 0)
        return emoji(0x2600);
    if (code == 1)
        return emoji(0x1F324);
    if (code == 2)
        return emoji(0x26C5);
    if (code == 3)
        return emoji(0x2601);
    if (code == 45 || code == 48)
        return emoji(0x1F32B);
    if (within(code, 51, 57))
        return emoji(0x1F326);
    if (within(code, 61, 67) || within(code, 80, 82))
        return emoji(0x1F327);
    if (within(code, 71, 77) || code == 85 || code == 86)
        return emoji(0x1F328);
    if (within(code, 95, 99))
        return emoji(0x26C8);
    return emoji(0x1F325);
}

// Both caches have to go: with a place left behind, the next test would skip the search request.
void WeatherTool::forgetForecastsForTesting() {
    recent().clear();
    placesFound().clear();
}
