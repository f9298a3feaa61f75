#include "engine/CurrentPlace.h"

#include "engine/Grounding.h"
#include "platform/maps/Maps.h"
#include "platform/text/Regex.h"
#include "tools/web/LocationService.h"

using namespace Qt::Literals::StringLiterals;

namespace CurrentPlace {

QCoro::Task<std::optional<Place>> here(QString memoryText, std::shared_ptr<ResearchLog> log) {
    auto locating = LocationService::shared().current();
    const std::optional<LocationService::Place> device = co_await locating;
    if (device) {
        log->add(u"Standort: "_s + device->name);
        Grounding& grounding = Grounding::shared();
        grounding.setText(grounding.text() + u"\n"_s + device->name);
        co_return Place{device->name, device->coordinate};
    }
    const std::optional<QString> town = homePlace(memoryText);
    if (!town)
        co_return std::nullopt;
    co_return Place{*town, std::nullopt};
}

QCoro::Task<std::optional<Place>> hereOnMap(QString memoryText, std::shared_ptr<ResearchLog> log, MapServices maps) {
    auto locating = here(memoryText, log);
    std::optional<Place> place = co_await locating;
    if (!place || place->coordinate)
        co_return place;
    auto searching = Maps::address(maps, place->name);
    const std::optional<MapPlace> town = co_await searching;
    if (town)
        place->coordinate = town->coordinate;
    co_return place;
}

std::optional<QString> homePlace(const QString& text) {
    // Case-sensitive on purpose: the town must start with a capital letter.
    static const Regex pattern(
        u"(?:(?:wohnt|lebt|lives|bor)\\s+(?:in|i)|(?:Wohnort|home ?town|bostadsort)[^.\\n]*?\\s(?:ist|is|är))"
        u"\\s+([A-ZÄÖÜÅ][\\p{L}\\-]+(?:\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+)?)"_s);
    const std::optional<RegexMatch> match = pattern.firstMatch(text);
    if (!match || match->group(1).isNull())
        return std::nullopt;
    return match->group(1);
}

}
