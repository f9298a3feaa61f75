/*
 * Works on a text task in one of two ways and leaves the result in the turn's directAnswer. run()
 * settles the target language, then sends the turn's long text to runLong unless the message holds
 * a colon; other cases go to runShort, which first looks for a text to work on. If directAnswer
 * stays unset, the message is still open for the model.
 */
#include "pipeline/TextTaskBranch.h"

#include "engine/ChatTasks.h"
#include "engine/LongDocs.h"
#include "engine/RouterCorrections.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnSelection.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// A colon means the message brings its own text to work on.
bool bringsOwnText(const QString& text) {
    // Any colon counts, wherever it stands: "Übersetze: Guten Morgen" passes over both the long
    // text and the attachment text.
    return text.contains(u':');
}

QString jobStatus(Art art) {
    return ChatTasks::label(art) + u" …"_s;
}
}

TextTaskBranch::TextTaskBranch(Turn& turn) : m_turn(turn) {}

QCoro::Task<> TextTaskBranch::run(Art art, Routing routing) {
    const TurnState& state = m_turn.state();
    // A language named in the message wins over the one the router gave.
    const QString targetLanguage = RouterCorrections::languageIn(state.text).value_or(routing.zielsprache);
    if (!state.longText.isEmpty() && !bringsOwnText(state.text)) {
        auto job = runLong(art, targetLanguage);
        co_await std::move(job);
    } else {
        auto job = runShort(art, routing, targetLanguage);
        co_await std::move(job);
    }
}

QCoro::Task<> TextTaskBranch::runShort(Art art, Routing routing, QString targetLanguage) {
    const TurnState& state = m_turn.state();
    std::optional<QString> jobText;
    if (!state.attachmentText.isEmpty() && !bringsOwnText(state.text))
        jobText = state.attachmentText;
    else
        jobText = RouterCorrections::taskText(state.text, routing.text, state.previousAnswer);
    // Leaves before the status and the log line, so a task without a text leaves no trace in the
    // chat.
    if (!jobText)
        co_return;
    m_turn.showStatus(jobStatus(art));
    QString line = u"Aufgabe: "_s + ChatTasks::label(art);
    if (art == Art::uebersetzen && !routing.zielsprache.isEmpty())
        line += u" ("_s + routing.zielsprache + u")"_s;
    m_turn.log()->add(line);
    auto job = answerWithJob(art, *jobText, targetLanguage);
    co_await std::move(job);
}

QCoro::Task<> TextTaskBranch::runLong(Art art, QString targetLanguage) {
    m_turn.log()->add(u"Aufgabe: "_s + ChatTasks::label(art) + u" (langes Dokument, stückweise)"_s);
    const QString longText = m_turn.state().longText;
    const LongDocs::Progress progress = [this, art](int section, int total) { showProgress(art, section, total); };
    if (art == Art::zusammenfassen || art == Art::stichwoerter) {
        auto condensing = LongDocs::condense(longText, progress);
        const QString condensed = co_await std::move(condensing);
        // The chat may have gone during the condensing, and answerWithJob reads its language.
        if (!m_turn.stillCurrent())
            co_return;
        m_turn.showStatus(jobStatus(art));
        auto job = answerWithJob(art, condensed, targetLanguage);
        co_await std::move(job);
        co_return;
    }
    // Read before the chunks start and captured by value, so a chunk job never needs the chat,
    // which may vanish meanwhile.
    const Lang reply = m_turn.chat().lang();
    const LongDocs::TextJob chunkJob = [reply](Art kind, QString text, QString language) {
        return ChatTasks::run(kind, text, language, reply);
    };
    auto chunks = LongDocs::runInChunks(art, longText, targetLanguage, progress, chunkJob);
    m_turn.state().directAnswer = co_await std::move(chunks);
}

// A failed job is not reported: the model answers the message instead.
QCoro::Task<> TextTaskBranch::answerWithJob(Art art, QString text, QString targetLanguage) {
    try {
        auto job = ChatTasks::run(art, text, targetLanguage, m_turn.chat().lang());
        // The assignment comes after the await, so a job that throws leaves directAnswer as it
        // was.
        m_turn.state().directAnswer = co_await std::move(job);
    } catch (const std::exception&) {
    }
}

void TextTaskBranch::showProgress(Art art, int section, int total) {
    m_turn.showStatus(TurnSelection::progressText(art, section, total));
}
