/*
 * Checks the finished answer and, where it promises something instead of answering, has the model
 * write it again. A promised search is handled before a promised action, and the text is read
 * again between the two, so one turn can go through both. Either pass drops the chat's session and
 * streams from a new prompt; a failure or a change of conversation ends the run with false. The
 * date preamble is cut last, from whichever answer stands.
 */
#include "pipeline/SecondPass.h"

#include "engine/AnswerPredicates.h"
#include "engine/Lang.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnFinish.h"
#include "tools/web/WebSearchTool.h"

using namespace Qt::Literals::StringLiterals;

SecondPass::SecondPass(Turn& turn) : m_turn(turn) {}

QCoro::Task<bool> SecondPass::run() {
    const TurnState& state = m_turn.state();
    const ChatModel& chat = m_turn.chat();
    // A file answer never gets a second pass.
    if (!state.fileAnswer) {
        const bool maySearch = !state.claimed && chat.useTools() && chat.useWeb();
        // A search already logged in this turn rules out another, even if the answer still
        // promises one.
        if (maySearch && AnswerPredicates::promisesSearch(m_turn.workingText()) && !searchedAlready()) {
            const bool searched = co_await searchPass();
            if (!searched || !m_turn.stillCurrent())
                co_return false;
        }
        if (AnswerPredicates::promisesAction(m_turn.workingText())) {
            const bool answered = co_await actionPass();
            if (!answered || !m_turn.stillCurrent())
                co_return false;
        }
    }
    const QString answer = AnswerPredicates::dropDatePreamble(m_turn.workingText(), state.text);
    m_turn.changeWorking([&](ChatMessage& message) { message.text = answer; });
    co_return true;
}

bool SecondPass::searchedAlready() const {
    // logStart is the log's count at the end of the intake, so searches of earlier turns do not
    // count.
    return TurnFinish::searchedIn(m_turn.log()->entriesSince(m_turn.state().logStart));
}

// Earlier notes and research do not come along: the new prompt is the question and the hits.
QCoro::Task<bool> SecondPass::searchPass() {
    const TurnState& state = m_turn.state();
    ChatModel& chat = m_turn.chat();
    m_turn.showRestart(Lang::t(u"Suche im Internet …"_s, u"Searching the web …"_s, u"Söker på webben …"_s));
    const QString query = state.searchQuery.value_or(state.text);
    auto searching = WebSearchTool::run(query, QString(), m_turn.log(), m_turn.workers().services);
    const QString results = co_await std::move(searching);
    if (!m_turn.stillCurrent())
        co_return false;
    const QString prompt = state.text +
                           u"\n\nAktuelle Suchergebnisse aus dem Internet (stütze dich nur darauf und nenne die "
                           u"Quelle):\n"_s +
                           results + chat.lang().hint();
    // Reset after the check above, since during the search the chat may have moved to another
    // conversation, whose session must stay.
    chat.setSession(nullptr);
    co_return co_await m_turn.streamOrFail(prompt, false);
}

QCoro::Task<bool> SecondPass::actionPass() {
    m_turn.showRestart(Lang::t(u"Denkt nach …"_s, u"Thinking …"_s, u"Tänker …"_s));
    m_turn.chat().setSession(nullptr);
    const QString prompt = m_turn.state().firstPrompt +
                           u"\n(Antworte jetzt direkt mit dem, was du weißt. Kündige nichts an, prüfe nichts, frage "
                           u"nicht zurück. Wenn du es nicht weißt, sage das in einem Satz.)"_s;
    co_return co_await m_turn.streamOrFail(prompt, false);
}
