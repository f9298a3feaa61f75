/*
 * Finds a start and a destination for a driving question and words the result of the route
 * service. The message itself is read first; a missing start brings in the current place, a
 * missing destination a reading of the recent user messages. With both known one route request
 * follows, and each gap ends the step early: with a pass, a question for the start or a notice
 * that no route was found.
 */
#include "pipeline/RouteStep.h"

#include "engine/CurrentPlace.h"
#include "engine/MessageText.h"
#include "tools/web/RouteTool.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList trafficWords{u"verkehr"_s, u"stau"_s, u"traffic"_s, u"trafik"_s};

StepOutcome askForStart() {
    return StepAnswer{.text = Lang::t(u"Von wo fährst du los? Sag mir deinen Startort, dann berechne ich die Fahrzeit."_s,
                                      u"Where are you starting from? Tell me your starting point and I'll calculate "
                                      u"the travel time."_s,
                                      u"Varifrån åker du? Berätta din startpunkt så beräknar jag restiden."_s)};
}

StepOutcome noRoute(const QString& start, const QString& destination) {
    return StepAnswer{.text = Lang::t(u"Ich konnte keine Route von "_s + start + u" nach "_s + destination +
                                          u" berechnen."_s,
                                      u"I couldn't calculate a route from "_s + start + u" to "_s + destination + u"."_s,
                                      u"Jag kunde inte beräkna en rutt från "_s + start + u" till "_s + destination +
                                          u"."_s)};
}

// This turn's message and the two before it, oldest first.
QString recentConversation(const ChainInput& input) {
    // With five texts, mid starts at 5 - 3 = 2 and keeps the last three; with two, 2 - 3 = -1 is
    // raised to 0 and both stay.
    const QStringList& texts = input.userTexts;
    return texts.mid(std::max<qsizetype>(0, texts.size() - RouteStep::kRecentMessages)).join(u'\n');
}

}

namespace RouteStep {

bool asksTraffic(const QString& text) {
    return MessageText::containsAny(text.toLower(), trafficWords);
}

QCoro::Task<StepOutcome> run(ChainInput input, WebServices services) {
    RouteTool::Places named = RouteTool::places(input.text);
    std::optional<CurrentPlace::Place> place;
    if (!named.from) {
        auto locating = CurrentPlace::here(input.context, input.log);
        place = co_await locating;
    }
    if (!named.to) {
        auto extracting = RouteTool::extract(recentConversation(input));
        const RouteTool::Places read = co_await extracting;
        named.to = read.to;
        // A start named in this message wins over one read from the earlier messages.
        if (!named.from)
            named.from = read.from;
        if (!named.to)
            co_return StepPassed{};
    }
    // A start named in either way ranks before the current place, which is the fallback.
    const std::optional<QString> start = named.from ? named.from : place ? std::optional(place->name) : std::nullopt;
    // Case is ignored, so "köln" to "Köln" asks for the start too. The destination is set by now,
    // as the branch above passes without one.
    if (!start || start->toLower() == named.to->toLower())
        co_return askForStart();
    auto routing = RouteTool::route(*start, *named.to, input.log, services);
    const std::optional<RouteTool::Route> route = co_await routing;
    if (!route)
        co_return noRoute(*start, *named.to);
    co_return StepAnswer{.text = RouteTool::answer(*route, asksTraffic(input.text))};
}

}
