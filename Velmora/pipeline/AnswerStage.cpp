/*
 * Finishes a turn by one of three routes: an answer already in the turn's state, a forecast, or
 * the model's stream. The steps share the TurnState and build its prompt by appending, so their
 * order is the order of the text the model reads. The prompt is frozen into firstPrompt before
 * streaming. Each wait may outlast the turn, so the stage checks whether the turn is still current
 * before it goes on.
 */
#include "pipeline/AnswerStage.h"

#include "engine/ChainPredicates.h"
#include "pipeline/ErrorRecovery.h"
#include "pipeline/SecondPass.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnFinish.h"
#include "pipeline/TurnSelection.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString useTableTool = u"\n(Rechne nicht selbst, nutze das Tool tabelle.)"_s;

bool anyTable(const QList<ChatAttachment>& attachments) {
    return std::any_of(attachments.cbegin(), attachments.cend(),
                       [](const ChatAttachment& attachment) { return attachment.table.has_value(); });
}
}

AnswerStage::AnswerStage(Turn& turn) : m_turn(turn) {}

QCoro::Task<> AnswerStage::run() {
    TurnState& state = m_turn.state();
    if (state.directAnswer) {
        showAnswer(*state.directAnswer);
        // A direct answer is finished without citing sources, whatever citeSources says, and none
        // of the prompt building below runs.
        co_await finish(false);
        co_return;
    }
    addAttachments();
    chooseFileAnswer();
    handOverImages();
    if (asksWeather()) {
        const bool answered = co_await answerWeather();
        if (answered) {
            co_await finish(state.citeSources);
            co_return;
        }
        // A false result can also mean that the turn was replaced while the forecast was awaited,
        // and then nothing more may be written for it.
        if (!m_turn.stillCurrent())
            co_return;
    }
    state.prompt += m_turn.chat().lang().hint();
    // Copied only after the last append, because streamAnswer() sends firstPrompt: text added to
    // the prompt below this line would not reach the first request.
    state.firstPrompt = state.prompt;
    co_await streamAnswer();
}

void AnswerStage::addAttachments() {
    TurnState& state = m_turn.state();
    if (state.attachmentText.isEmpty())
        return;
    state.prompt += u"\n\nAngehängt:\n"_s + state.attachmentText;
    if (!anyTable(state.turnAttachments))
        return;
    // Adds one of two instructions when a table is attached: a calculation is sent to the table
    // tool, anything else asks for a short description without arithmetic.
    state.prompt += ChainPredicates::isTableCalculation(state.text)
                        ? useTableTool
                        : u"\n(Beschreibe kurz in eigenen Worten, worum es in der Tabelle geht: Thema, Zeitraum und "
                          u"Kategorien. Nicht rechnen.)"_s;
}

// Weather, date and time questions leave file mode for the turn.
void AnswerStage::chooseFileAnswer() {
    TurnState& state = m_turn.state();
    const ChatModel& chat = m_turn.chat();
    if (!chat.fileMode() || state.routedArt != Art::antwort || ChainPredicates::skipsWeb(state.text))
        return;
    // A file sent with this message takes the place of the passage search in the chat's files, but
    // the turn still becomes a file answer below.
    if (!state.hasAttachment()) {
        const QString passages = TurnSelection::filePassages(chat.fileAtts(), state.text, false);
        if (!passages.isEmpty())
            state.prompt += u"\n\nPassende Stellen aus der Datei:\n"_s + passages;
        if (anyTable(chat.fileAtts()) && ChainPredicates::isTableCalculation(state.text))
            state.prompt += useTableTool;
    }
    m_turn.log()->add(u"Datei: Antwort nur aus der angehängten Datei"_s);
    state.fileAnswer = true;
}

// A model that sees pictures gets the attached images themselves in the file session;
// any other reads only the text recognised in them.
void AnswerStage::handOverImages() {
    QList<QByteArray> images;
    QStringList names;
    for (const ChatAttachment& attachment : m_turn.state().turnAttachments) {
        if (!attachment.image)
            continue;
        // Both lists grow together, so an image and its name share an index; attachments without
        // an image are left out of both.
        images.append(*attachment.image);
        names.append(attachment.name);
    }
    if (images.isEmpty() || !SystemLanguageModel::defaultModel().supportsImages())
        return;
    m_turn.chat().attachImages(images, names);
    m_turn.log()->add(u"Bild an das Modell übergeben"_s);
}

bool AnswerStage::asksWeather() const {
    const TurnState& state = m_turn.state();
    return m_turn.toolsOn() && state.toolsAllowed && !state.hasAttachment() &&
           ChainPredicates::isWeatherQuestion(state.text);
}

// True when the forecast answered; without one the model answers.
QCoro::Task<bool> AnswerStage::answerWeather() {
    const StepOutcome outcome = co_await m_turn.runStep(TurnStep::weather);
    // When takeAnswer() returns true, directAnswer must hold a value, since it is dereferenced
    // right after.
    if (!m_turn.takeAnswer(outcome))
        co_return false;
    showAnswer(*m_turn.state().directAnswer);
    co_return true;
}

QCoro::Task<> AnswerStage::streamAnswer() {
    TurnState& state = m_turn.state();
    std::optional<StreamFailure> failure = co_await m_turn.stream(state.firstPrompt, state.fileAnswer);
    if (!m_turn.stillCurrent())
        co_return;
    if (failure) {
        ErrorRecovery recovery(m_turn);
        const bool recovered = co_await recovery.recover(*failure);
        // Recovery waits too, so success alone is not enough: the turn must still be current
        // before the second pass starts.
        if (!recovered || !m_turn.stillCurrent())
            co_return;
    }
    SecondPass secondPass(m_turn);
    const bool passed = co_await secondPass.run();
    // Without a pass there is no finish here, so finish() is reached only after the second pass
    // returns true.
    if (!passed)
        co_return;
    co_await finish(state.citeSources);
}

QCoro::Task<> AnswerStage::finish(bool citeSources) {
    // The local object lives in this coroutine's frame until run() is done, so it must be awaited
    // here and not returned as a bare task.
    TurnFinish finishing(m_turn);
    co_await finishing.run(citeSources);
}

void AnswerStage::showAnswer(const QString& answer) {
    m_turn.changeWorking([&](ChatMessage& message) { message.text = answer; });
}
