/*
 * Takes the router's verdict on a message, corrects it and then either builds a richer prompt or
 * takes an answer for the turn. The verdict goes through correct first, a question about the
 * surroundings may then replace it, and dispatch acts on the kind that is left. m_decided and
 * m_query carry the result from stage to stage, so the order of the calls matters. The final kind
 * is saved last, and the next turn's follow-up rule reads it from the chat.
 */
#include "pipeline/RouterBranch.h"

#include "engine/ChainPredicates.h"
#include "engine/IntakePredicates.h"
#include "engine/Router.h"
#include "engine/RouterCorrections.h"
#include "pipeline/ResearchBranches.h"
#include "pipeline/TextTaskBranch.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnSelection.h"
#include "platform/text/Spaces.h"
#include "tools/web/WebSearchTool.h"

using namespace Qt::Literals::StringLiterals;

namespace {
bool isWebOrPlaceSearch(Art art) {
    return art == Art::aktuell || art == Art::nachschlagen || art == Art::suchfilter;
}

bool isTextTask(Art art) {
    return art == Art::zusammenfassen || art == Art::stichwoerter || art == Art::umformulieren ||
           art == Art::uebersetzen;
}

QString searchStatus() {
    return Lang::t(u"Suche im Internet …"_s, u"Searching the web …"_s, u"Söker på webben …"_s);
}

const QString outingInstruction =
    u"\n(Sage zuerst in einem Satz, wie das Wetter heute ist. Mache dann drei Vorschläge, die zu diesem Wetter "
    u"passen, jeweils mit einem Satz Begründung. Nutze dafür Orte aus den Suchergebnissen und nenne am Ende die "
    u"Quelle als Link. Erfinde keine Orte. Sprich den Nutzer mit du an.)"_s;
const QString unknownHome =
    u"\n(Der Wohnort des Nutzers ist unbekannt. Frage kurz, wo er wohnt, und erfinde nichts.)"_s;
}

RouterBranch::RouterBranch(Turn& turn) : m_turn(turn) {}

QCoro::Task<> RouterBranch::run() {
    const QString text = m_turn.state().text;
    const std::optional<Routing> routing = co_await Router::decide(text);
    // Without a verdict the prompt and the last routed kind stay as they were.
    if (!routing || !m_turn.stillCurrent())
        co_return;
    correct(*routing);
    // Comes after correct because it overrides the kind set there. Where it builds the prompt
    // itself it leaves antwort, for which dispatch does nothing.
    if (!m_turn.state().hasAttachment() && ChainPredicates::asksAboutSurroundings(text)) {
        co_await surroundings(*routing);
        if (!m_turn.stillCurrent())
            co_return;
    }
    co_await dispatch(*routing);
    if (m_turn.stillCurrent())
        close();
}

void RouterBranch::correct(const Routing& routing) {
    TurnState& state = m_turn.state();
    m_decided = RouterCorrections::adjust(routing.art, state.text);
    // Attached files are what the question is about, not the web or the map.
    if (state.hasAttachment() && isWebOrPlaceSearch(m_decided))
        m_decided = Art::antwort;
    m_query = Spaces::trimmed(routing.suchanfrage);
    // A query that does not fit the message is dropped; the search then falls back to the whole
    // message.
    if (!m_query.isEmpty() && !RouterCorrections::queryFits(m_query, state.text))
        m_query.clear();
    // Runs after that test, since the query it sets may come from an earlier question and need not
    // fit this message.
    if (!state.hasAttachment())
        override();
    // No value rather than an empty string: SecondPass replaces a missing query with the message,
    // but would search for an empty one.
    state.searchQuery = m_query.isEmpty() ? std::nullopt : std::optional<QString>(m_query);
}

// "google das" searches the question before it; "und zu Fußball?" after a news search
// searches the news about the new topic.
void RouterBranch::override() {
    const QString& text = m_turn.state().text;
    const std::optional<QString> lastQuestion = TurnSelection::searchTopic(m_turn.chat().messages());
    // A search command with no earlier question to repeat is still tested as a short follow-up
    // below.
    if (RouterCorrections::isSearchCommand(text) && lastQuestion) {
        m_decided = Art::aktuell;
        m_query = *lastQuestion;
    } else if (m_turn.chat().lastRoutedArt() == Art::aktuell && IntakePredicates::isShortFollowUp(text)) {
        m_decided = Art::aktuell;
        // A topic "Fußball" becomes the German query "Fußball aktuell".
        m_query = IntakePredicates::followUpTopic(text) + u" "_s + Lang::t(u"aktuell"_s, u"news"_s, u"nyheter"_s);
    }
}

QCoro::Task<> RouterBranch::surroundings(Routing routing) {
    TurnState& state = m_turn.state();
    // A place in the message makes this an ordinary web search, without the weather or the user's
    // own location.
    if (ChainPredicates::namesPlace(state.text)) {
        m_decided = Art::aktuell;
        if (m_query.isEmpty())
            m_query = state.text;
        co_return;
    }
    // The local copy keeps the callable and what it captured alive until the awaited task has
    // finished.
    const TurnWorkers::Locator locate = m_turn.workers().here;
    auto locating = locate(m_turn.chainInput());
    const std::optional<QString> place = co_await std::move(locating);
    // Set before the place is tested: with or without a place the prompt is built here, and
    // dispatch must not replace it.
    m_decided = Art::antwort;
    if (!place) {
        state.prompt = state.text + unknownHome;
        co_return;
    }
    co_await suggestOutings(*place, routing);
}

QCoro::Task<> RouterBranch::suggestOutings(QString place, Routing routing) {
    TurnState& state = m_turn.state();
    m_turn.showStatus(TurnSteps::weatherStatus());
    const TurnWorkers::WeatherReport report = m_turn.workers().weatherReport;
    auto reporting = report(place, m_turn.log());
    const QString weather = co_await std::move(reporting);
    if (!m_turn.stillCurrent())
        co_return;
    QString block = u"\n\nWohnort des Nutzers: "_s + place + u".\nEchtes Wetter:\n"_s + weather;
    // With web search off the block ends after the weather, and citeSources is set to false below.
    if (m_turn.chat().useWeb()) {
        m_turn.showStatus(searchStatus());
        const QString query =
            place + u" "_s + Lang::t(u"Ausflugsziele Veranstaltungen"_s, u"things to do events"_s, u"sevärdheter evenemang"_s);
        auto searching = WebSearchTool::run(query, routing.thema, m_turn.log(), m_turn.workers().services);
        const QString results = co_await std::move(searching);
        if (!m_turn.stillCurrent())
            co_return;
        block += u"\n\nSuchergebnisse aus dem Internet:\n"_s + results;
    }
    state.prompt = state.text + block + outingInstruction;
    state.citeSources = m_turn.chat().useWeb();
}

QCoro::Task<> RouterBranch::dispatch(Routing routing) {
    // antwort matches no branch here, so the prompt stands for the model's ordinary answer.
    if (m_decided == Art::aktuell || m_decided == Art::nachschlagen) {
        co_await search(routing);
    } else if (isTextTask(m_decided)) {
        TextTaskBranch branch(m_turn);
        co_await branch.run(m_decided, routing);
    } else if (m_decided == Art::suchfilter) {
        const StepOutcome outcome = co_await m_turn.runStep(TurnStep::searchFilter);
        m_turn.takeAnswer(outcome);
    }
}

QCoro::Task<> RouterBranch::search(Routing routing) {
    const ResearchBranches::Request request{.text = m_turn.state().text,
                                            .query = m_query,
                                            .topic = routing.thema,
                                            .log = m_turn.log(),
                                            .services = m_turn.workers().services};
    const ResearchBranches::ShowStatus show = [this](const QString& status) { m_turn.showStatus(status); };
    const ChatModel& chat = m_turn.chat();
    auto lookUp = m_decided == Art::aktuell ? ResearchBranches::webSearch(request, chat.useWeb(), show)
                                            : ResearchBranches::wikipedia(request, chat.useWiki(), show);
    const std::optional<QString> prompt = co_await std::move(lookUp);
    // Without a result the earlier prompt stays, and the turn goes on with it.
    if (prompt)
        m_turn.state().prompt = *prompt;
}

// Every routed turn records the kind it settled on, also after a branch gave up.
void RouterBranch::close() {
    m_turn.state().routedArt = m_decided;
    m_turn.chat().setLastRoutedArt(m_decided);
}
