/*
 * Answers a place search in three waits: the model turns the message into a filter, the current
 * place supplies a coordinate, and the map search uses both. Each stage needs the ones before it,
 * and a missing filter or coordinate ends the step with a pass.
 */
#include "pipeline/SearchFilterStep.h"

#include "engine/CurrentPlace.h"
#include "engine/SuchFilter.h"
#include "platform/lm/LanguageModelSession.h"
#include "tools/web/PlacesTool.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<std::optional<SuchFilter>> filterFor(QString text) {
    // Errors from the session and from reading the record end as no filter, which run turns into a
    // pass.
    try {
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, u"Wandle Suchanfragen in einen Filter um."_s);
        const GenerationOptions options = GenerationOptions().limitedTo(SuchFilter::maxRecordTokens);
        auto responding = session.respond(text, SuchFilter::schema(), options, true);
        const QJsonObject record = co_await responding;
        co_return SuchFilter::fromJson(record);
    } catch (...) {
        co_return std::nullopt;
    }
}

}

namespace SearchFilterStep {

QCoro::Task<StepOutcome> run(ChainInput input, WebServices services) {
    auto filtering = filterFor(input.text);
    const std::optional<SuchFilter> filter = co_await filtering;
    if (!filter)
        co_return StepPassed{};
    auto locating = CurrentPlace::hereOnMap(input.context, input.log, services.maps());
    const std::optional<CurrentPlace::Place> place = co_await locating;
    // A place with just a name is not enough: the search needs the coordinate, while the name goes
    // into the answer.
    if (!place || !place->coordinate)
        co_return StepPassed{};
    auto searching = PlacesTool::search(filter->kategorie, *place->coordinate, input.log, services);
    // An empty list is no pass; it still goes to the answer text.
    const QList<PlacesTool::Hit> hits = co_await searching;
    // The chain claimed nothing before the router, and the memory update stays as it was.
    co_return StepAnswer{.text = PlacesTool::answer(hits, filter->kategorie, place->name, filter->nurGeoeffnet),
                         .claimed = false,
                         .skipUpdate = false};
}

}
