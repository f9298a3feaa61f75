/*
 * Gives a failed answer stream its second attempt. The failure's kind picks the preparation: a
 * looser model, a condensed conversation or a fresh file session. That preparation changes the
 * shared chat and must be finished before streamOrFail starts, as the retry runs on the chat in
 * its new state. The result of streamOrFail is passed on as it is, so a second failure does not
 * come back here.
 */
#include "pipeline/ErrorRecovery.h"

#include "engine/Lang.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnSelection.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString condensedLine = u"Verlauf verdichtet, um Platz zu schaffen"_s;
}

ErrorRecovery::ErrorRecovery(Turn& turn) : m_turn(turn) {}

QCoro::Task<bool> ErrorRecovery::recover(StreamFailure failure) {
    const TurnState& state = m_turn.state();
    switch (failure.kind) {
    case StreamFailure::Kind::guardrail:
        relax();
        co_return co_await m_turn.streamOrFail(state.firstPrompt, state.fileAnswer);
    case StreamFailure::Kind::contextOverflow:
        if (state.fileAnswer) {
            // Building the prompt also drops the file session, so it has to happen before the
            // stream starts.
            const QString prompt = fileRetryPrompt();
            co_return co_await m_turn.streamOrFail(prompt, true);
        }
        co_await condenseConversation();
        // condenseConversation returns nothing, even when it left early, so the turn is checked
        // again here before a new stream is started.
        if (!m_turn.stillCurrent())
            co_return false;
        co_return co_await m_turn.streamOrFail(state.firstPrompt, false);
    case StreamFailure::Kind::other:
        break;
    }
    m_turn.failWith(failure.description);
    co_return false;
}

// The chat stays on the permissive model until it is reset.
void ErrorRecovery::relax() {
    m_turn.log()->add(u"Filter-Fehlalarm, weiter mit lockererem Filter"_s);
    m_turn.chat().switchToRelaxedModel();
    m_turn.showRestart(Lang::t(u"Einen Moment …"_s, u"One moment …"_s, u"Ett ögonblick …"_s));
}

QCoro::Task<> ErrorRecovery::condenseConversation() {
    ChatModel& chat = m_turn.chat();
    m_turn.showRestart(
        Lang::t(u"Gespräch wird verdichtet …"_s, u"Condensing the conversation …"_s, u"Komprimerar samtalet …"_s));
    auto summarizing = chat.summarizeConversation(chat.indexOfMessage(m_turn.state().workingID));
    const QString summary = co_await std::move(summarizing);
    // Summarizing takes time, and the turn may have been replaced meanwhile; the chat then keeps
    // its old session and summary.
    if (!m_turn.stillCurrent())
        co_return;
    chat.setConversationSummary(summary);
    // The old session goes only once the summary is stored, so the retry has the condensed
    // conversation to start from.
    chat.setSession(nullptr);
    m_turn.log()->add(condensedLine);
}

// Only the question and the files' passages go to a fresh file session: no notes, no hint.
QString ErrorRecovery::fileRetryPrompt() {
    m_turn.showRestart(Lang::t(u"Platz schaffen …"_s, u"Making room …"_s, u"Gör plats …"_s));
    m_turn.chat().setFileSession(nullptr);
    m_turn.log()->add(condensedLine);
    const QString& text = m_turn.state().text;
    return text + u"\n\nAngehängt:\n"_s + TurnSelection::filePassages(m_turn.chat().fileAtts(), text, true);
}
