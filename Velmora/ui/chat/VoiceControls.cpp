/*
 * Joins the recogniser, the chat model and the shared speaker into a loop in which no method
 * waits: each step is set off by a press, a signal or a callback. finishListening sends the text,
 * the end of the model's busy state leads to speakAnswer, and the end of the speech reaches
 * speechChanged, which listens again. m_talkMode decides whether the loop goes on. sync redraws
 * the buttons from the current state, so it has to run whenever listening, speech, busy state or
 * talk mode changes.
 */
#include "ui/chat/VoiceControls.h"

#include "ui/SymbolHelp.h"
#include "ui/theme/Palette.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "translator/Speaker.h"
#include "translator/VoiceInput.h"
#include "ui/Symbols.h"
#include "ui/chat/InputBar.h"

#include <QToolButton>
#include <algorithm>

namespace {
constexpr int buttonSize = 36;
constexpr int symbolSize = 16;
constexpr int pulseMs = 280;
const QColor purple = QColor::fromRgbF(0.69f, 0.32f, 0.87f);

QToolButton* roundButton(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(buttonSize, buttonSize);
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
}

// The buttons belong to the bar, the recogniser to this object. Model and bar are held by
// reference and must outlive it.
VoiceControls::VoiceControls(ChatModel& model, InputBar& bar, QObject* parent)
    : QObject(parent),
      m_model(model),
      m_bar(bar),
      m_voice(new VoiceInput(this)),
      m_mic(roundButton(QStringLiteral("mic"), &bar)),
      m_talk(roundButton(QStringLiteral("talk"), &bar)) {
    SymbolHelp::set(m_talk,
                    Lang::t(QStringLiteral("Gesprächsmodus: sprechen, Antwort hören, weitersprechen"),
                            QStringLiteral("Conversation mode: speak, hear the answer, keep talking"),
                            QStringLiteral("Samtalsläge: tala, lyssna på svaret, fortsätt prata")),
                    Lang::t(QStringLiteral("Gesprächsmodus"), QStringLiteral("Conversation mode"), QStringLiteral("Samtalsläge")));
    bar.placeVoiceButtons(m_mic, m_talk);
    m_pulse.setInterval(pulseMs);
    connect(&m_pulse, &QTimer::timeout, this, &VoiceControls::pulse);
    connect(m_mic, &QToolButton::clicked, this, &VoiceControls::pressMic);
    connect(m_talk, &QToolButton::clicked, this, &VoiceControls::pressTalk);
    connect(m_voice, &VoiceInput::listeningChanged, this, &VoiceControls::sync);
    // A new recogniser error drops the older output error, which would otherwise reappear once the
    // recogniser's is cleared.
    connect(m_voice, &VoiceInput::errorChanged, this, [this] {
        if (m_voice->error())
            m_outputError.reset();
        showError();
    });
    // Becoming busy means a message was sent, becoming idle that the answer has ended and can be
    // read aloud.
    connect(&m_model, &ChatModel::isBusyChanged, this, [this] {
        sync();
        if (m_model.isBusy())
            clearErrors();
        else
            speakAnswer();
    });
    connect(&m_model, &ChatModel::chatIDChanged, this, &VoiceControls::clearErrors);
    // The line speaks of the last try: the bar's next action clears it, as a new message does.
    for (auto pressed : {&InputBar::attachRequested, &InputBar::scanRequested, &InputBar::photoRequested})
        connect(&bar, pressed, this, &VoiceControls::clearErrors);
    connect(&Speaker::shared(), &Speaker::speakingIDChanged, this, &VoiceControls::speechChanged);
    connect(&Speaker::shared(), &Speaker::failed, this, &VoiceControls::speechFailed);
    // roundButton sets no icon or style; this first call gives both buttons theirs.
    sync();
}

void VoiceControls::pressMic() {
    clearErrors();
    if (m_voice->listening())
        finishListening();
    else
        startListening();
}

void VoiceControls::pressTalk() {
    clearErrors();
    setTalkMode(!m_talkMode);
    if (m_talkMode) {
        startListening();
        return;
    }
    // Talk mode is already off here, so the signal from the stopped speech makes speechChanged
    // return instead of listening again. The text stop() returns is dropped: leaving talk mode
    // sends nothing.
    m_voice->stop();
    Speaker::shared().stop();
}

QString VoiceControls::spokenText(const QString& answer) {
    return MarkdownText::withoutLinks(answer).remove(QStringLiteral("**"));
}

// A start asked for while one is under way (stopping the speech ends an utterance, whose
// end asks to listen again) is ignored.
void VoiceControls::startListening() {
    if (m_starting)
        return;
    m_starting = true;
    Speaker::shared().stop();
    // The first callback replaces the whole input with the text so far. The second ends the
    // utterance in talk mode only; plain dictation goes on until the button is pressed.
    m_voice->start(m_model.lang(), [this](const QString& text) { m_model.setInput(text); },
                   [this] {
                       if (m_talkMode)
                           finishListening();
                   });
    m_starting = false;
    // Without a working recogniser the loop cannot go on, so an error present after the start ends
    // talk mode.
    if (m_voice->error())
        setTalkMode(false);
}

void VoiceControls::finishListening() {
    const QString text = m_voice->stop().trimmed();
    // Silence or mere spaces send nothing and end talk mode, or the loop would keep listening to
    // an empty room. In plain dictation the mode is off already and the call does nothing.
    if (text.isEmpty()) {
        setTalkMode(false);
        return;
    }
    m_model.setInput(text);
    m_model.send();
}

void VoiceControls::speakAnswer() {
    // The last message may still be the user's when the model goes idle without an answer; that is
    // not read back.
    if (!m_talkMode || m_model.messages().isEmpty() || m_model.messages().last().isUser())
        return;
    const QString text = spokenText(m_model.messages().last().text);
    Speaker::shared().say(text, Speaker::voiceLanguage(Lang::detect(text, Lang::ui())));
    // say() returns no id here, so the speaker's current one is kept for speechFailed to compare
    // with.
    m_spokenID = Speaker::shared().speakingID();
}

// Only speech this chat asked for: an answer read aloud, or talk mode's reading.
void VoiceControls::speechFailed(const QUuid& id) {
    const QList<ChatMessage>& messages = m_model.messages();
    // An empty m_spokenID equals no id, so before the first reading only the ids of this chat's
    // messages count.
    const bool ours = id == m_spokenID
        || std::any_of(messages.begin(), messages.end(), [&](const ChatMessage& message) { return message.id() == id; });
    if (!ours)
        return;
    m_outputError = Speaker::noOutputText();
    showError();
}

void VoiceControls::showError() {
    // One line serves both errors, and the recogniser's goes first.
    m_bar.showDictationError(m_voice->error() ? m_voice->error() : m_outputError);
}

// A failure belongs to the message it happened at: the next message or a new chat clears it.
void VoiceControls::clearErrors() {
    m_voice->clearError();
    // Reset before showError, which would otherwise put the output error in place of the one just
    // cleared.
    m_outputError.reset();
    showError();
}

void VoiceControls::speechChanged() {
    sync();
    if (!m_talkMode)
        return;
    if (Speaker::shared().speakingID()) {
        // Talk mode must not hear its own voice: capture pauses while anything is spoken.
        if (m_voice->listening())
            m_voice->stop();
        return;
    }
    // While the model is busy the loop rests; speakAnswer takes it up again when the answer is
    // there.
    if (!m_model.isBusy() && !m_voice->listening())
        startListening();
}

void VoiceControls::setTalkMode(bool on) {
    if (m_talkMode == on)
        return;
    m_talkMode = on;
    sync();
}

void VoiceControls::sync() {
    const bool listening = m_voice->listening();
    // The active ink whatever the button's state now: the icon greys itself while disabled.
    const QColor ink = m_mic->palette().color(QPalette::Active, QPalette::WindowText);
    m_mic->setIcon(Symbols::icon(listening ? QStringLiteral("stop.fill") : QStringLiteral("mic.fill"), symbolSize,
                                 listening ? QColor(Qt::white) : ink, m_mic->devicePixelRatioF()));
    m_mic->setProperty("symbol", listening ? QStringLiteral("stop.fill") : QStringLiteral("mic.fill"));
    m_mic->setStyleSheet(InputBar::roundButtonStyle(listening ? QColor(Qt::red) : Palette::aiBubble()));
    // Only dictation is locked while an answer is under way; the talk button stays usable, so talk
    // mode can be left at any time.
    m_mic->setEnabled(!m_model.isBusy());
    SymbolHelp::set(m_mic, listening ? Lang::t(QStringLiteral("Zuhören beenden und senden"), QStringLiteral("Stop listening and send"),
                                          QStringLiteral("Sluta lyssna och skicka"))
                                : Lang::t(QStringLiteral("Sprechen statt tippen"), QStringLiteral("Speak instead of typing"),
                                          QStringLiteral("Tala i stället för att skriva")),
                    Lang::t(QStringLiteral("Spracheingabe"), QStringLiteral("Voice input"), QStringLiteral("Röstinmatning")));
    m_talk->setStyleSheet(InputBar::roundButtonStyle(m_talkMode ? purple : Palette::aiBubble()));
    const bool animating = m_talkMode && (listening || Speaker::shared().speakingID());
    // Starting a running timer would restart its interval, and frequent calls could hold the next
    // step back.
    if (animating && !m_pulse.isActive())
        m_pulse.start();
    else if (!animating)
        m_pulse.stop();
    // pulse() also draws the talk icon at rest, so it runs even with the timer stopped. It must
    // follow the start or stop above, because it asks whether the timer is active.
    m_pulseStep = 0;
    pulse();
}

// The waveform brightens and dims while talk mode listens or speaks.
void VoiceControls::pulse() {
    static constexpr qreal levels[] = {1.0, 0.7, 0.45, 0.7};
    QColor ink = m_talkMode ? QColor(Qt::white) : m_talk->palette().color(QPalette::Active, QPalette::WindowText);
    // Steps 0 to 3 give an opacity of 1.0, 0.7, 0.45 and 0.7, and step 4 is 1.0 again: at 280 ms
    // each, a round takes 1120 ms. With the timer stopped the ink stays at full strength.
    if (m_pulse.isActive()) {
        ink.setAlphaF(float(levels[m_pulseStep % 4]));
        ++m_pulseStep;
    }
    m_talk->setIcon(Symbols::icon(QStringLiteral("waveform"), symbolSize, ink, m_talk->devicePixelRatioF()));
}
