/*
 * Answers a search for nearby places in two waits: first the user's position is found, then the
 * category is searched around it. Without a position the search is skipped and the answer explains
 * how to supply one.
 */
#include "pipeline/PlacesStep.h"

#include "engine/CurrentPlace.h"
#include "engine/MessageText.h"
#include "tools/web/PlacesTool.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Kept in lower case because the text is lowered before it is compared.
const QStringList openWords{u"offen"_s, u"geöffnet"_s, u"open"_s, u"öppet"_s, u"öppen"_s};

// Leaves the memory update on, as after a model answer.
StepOutcome placeUnknown() {
    return StepAnswer{
        .text = Lang::t(u"Ich weiß nicht, wo du bist. Erlaube den Standort in den Einstellungen oder sag mir deinen "
                        u"Wohnort („Merk dir dauerhaft: Ich wohne in …“)."_s,
                        u"I don't know where you are. Allow location access in Settings or tell me where you live "
                        u"(“Remember permanently: I live in …”)."_s,
                        u"Jag vet inte var du är. Tillåt platstjänster i Inställningar eller berätta var du bor "
                        u"(”Kom ihåg för alltid: Jag bor i …”)."_s),
        .skipUpdate = false,
    };
}

}

namespace PlacesStep {

bool asksWhetherOpen(const QString& text) {
    return MessageText::containsAny(text.toLower(), openWords);
}

QCoro::Task<StepOutcome> run(ChainInput input, QString category, WebServices services) {
    auto locating = CurrentPlace::hereOnMap(input.context, input.log, services.maps());
    const std::optional<CurrentPlace::Place> place = co_await locating;
    // A place known by name but without a coordinate is no help here, since the search needs a
    // point to start from.
    if (!place || !place->coordinate)
        co_return placeUnknown();
    auto searching = PlacesTool::search(category, *place->coordinate, input.log, services);
    const QList<PlacesTool::Hit> hits = co_await searching;
    // The hits are passed on even when there are none, so PlacesTool::answer words that case as
    // well.
    co_return StepAnswer{.text = PlacesTool::answer(hits, category, place->name, asksWhetherOpen(input.text))};
}

}
