/*
 * Drives a two-way spoken conversation: listening fills the live text, ending it takes that text
 * after a short pause, and translating turns it into an entry that is filled in later and may be
 * read aloud. `toggle` leads from `start` through `stop` and `finish` to `translate`, which typed
 * text enters directly. The slow steps are coroutines that can outlive the model, so they check
 * for it after they resume and before they touch a member. Changes are reported by signals, which
 * the view follows.
 */
#include "translator/TranslatorModel.h"

#include "engine/ChatTasks.h"
#include "engine/Lang.h"
#include "platform/speech/AudioCapture.h"
#include "platform/speech/RecognitionRequest.h"
#include "platform/store/UserDefaults.h"
#include "translator/Properties.h"
#include "translator/Speaker.h"
#include "translator/SpeechHelpers.h"

#include <QPointer>
#include <QTimer>
#include <coroutine>

namespace {
const QString firstKey = QStringLiteral("tr.first");
const QString secondKey = QStringLiteral("tr.second");
constexpr std::chrono::milliseconds lastWordsDelay{400};

// The fallback covers a key that was never written. A stored id that matches no language is
// handled by `byID`, which returns Deutsch.
QString storedID(const QSettings& settings, const QString& key, const QString& fallback) {
    const QVariant value = settings.value(key);
    return value.isValid() ? value.toString() : fallback;
}

// A pause that belongs to `owner`: when the owner goes first, the pause ends at once and
// reports false, so no coroutine stays suspended (and leaked) behind an object that is gone.
class OwnedPause {
public:
    OwnedPause(QObject* owner, std::chrono::milliseconds length) : m_owner(owner), m_length(length) {}

    // Suspends even for a length of zero, so the code after the pause never runs within the
    // caller's own call.
    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> paused) {
        // The owner's child: destroyed with the owner, it resumes the pause as cut short.
        auto* timer = new QTimer(m_owner);
        timer->setSingleShot(true);
        // With the owner gone `m_over` is still false, and that is what the resumed coroutine
        // sees.
        const QMetaObject::Connection cutShort = QObject::connect(timer, &QObject::destroyed, [paused] { paused.resume(); });
        QObject::connect(timer, &QTimer::timeout, [this, timer, cutShort, paused] {
            // Cut before the timer is deleted; otherwise its destruction would resume a coroutine
            // that has already gone on, or has ended.
            QObject::disconnect(cutShort);
            m_over = true;
            timer->deleteLater();
            // Comes last: the pause lives in the coroutine's frame, and resuming may run the
            // coroutine to its end and destroy the pause with it.
            paused.resume();
        });
        timer->start(m_length);
    }

    // True when the whole length passed, false when the owner went first.
    bool await_resume() const noexcept { return m_over; }

private:
    QObject* m_owner;
    std::chrono::milliseconds m_length;
    bool m_over = false;
};
}

TranslatorModel::TranslatorModel(QObject* parent)
    : QObject(parent), m_settings(UserDefaults::open()), m_engine(SpeechHelpers::makeCapture()) {
    // A first start pairs Svenska with Deutsch, and the UI language decides which of them is the
    // first speaker's.
    const bool swedish = Lang::ui() == Lang::sv;
    m_first = TranslatorLanguage::byID(storedID(*m_settings, firstKey, swedish ? QStringLiteral("sv-SE") : QStringLiteral("de-DE")));
    m_second = TranslatorLanguage::byID(storedID(*m_settings, secondKey, swedish ? QStringLiteral("de-DE") : QStringLiteral("sv-SE")));
    connect(&Speaker::shared(), &Speaker::failed, this, [this](const QUuid& id) {
        // The speaker is shared by the app, so a failure counts here only if it belongs to the
        // translation this model read aloud last.
        if (id == m_spokenID)
            setError(Speaker::noOutputText());
    });
}

TranslatorModel::~TranslatorModel() = default;

void TranslatorModel::setFirst(const TranslatorLanguage& language) {
    Properties::assign(this, m_first, language, &TranslatorModel::firstChanged);
    UserDefaults::write(*m_settings, firstKey, language.id);
}

void TranslatorModel::setSecond(const TranslatorLanguage& language) {
    Properties::assign(this, m_second, language, &TranslatorModel::secondChanged);
    UserDefaults::write(*m_settings, secondKey, language.id);
}

void TranslatorModel::swapLanguages() {
    std::swap(m_first, m_second);
    UserDefaults::write(*m_settings, secondKey, m_second.id);
    UserDefaults::write(*m_settings, firstKey, m_first.id);
    // Both sides have been exchanged before either signal goes out, so a listener reads a complete
    // pair. With the same language twice nothing changed and nothing is told.
    if (m_first != m_second) {
        emit firstChanged();
        emit secondChanged();
    }
}

void TranslatorModel::setTurns(const QList<TranslatorTurn>& turns) {
    m_turns = turns;
    emit turnsChanged();
}

void TranslatorModel::setSpeakAloud(bool speakAloud) {
    Properties::assign(this, m_speakAloud, speakAloud, &TranslatorModel::speakAloudChanged);
}

QCoro::Task<> TranslatorModel::toggle(bool firstSpeaker) {
    // While one side listens, a call for either side ends that listening; `firstSpeaker` matters
    // just for a start.
    if (!m_listening) {
        start(firstSpeaker);
        co_return;
    }
    // Kept before `stop`, which clears `m_listening`.
    const bool side = *m_listening;
    stop();
    auto finishing = finish(side);
    co_await finishing;
}

void TranslatorModel::start(bool firstSpeaker) {
    setError(std::nullopt);
    setLive(QString());
    // A copy, so the recogniser and its error text name the same language even if the pair
    // changes.
    const TranslatorLanguage language = firstSpeaker ? m_first : m_second;
    // A recogniser that fails frees the microphone; what was heard stays in `live`.
    SpeechHelpers::Listening listening = SpeechHelpers::listen(
        *m_engine, language.id, language.name, SpeechHelpers::translatorNotAllowedText(), this,
        [this, listeningNumber = ++m_listeningCount](const QString& text) {
            // Texts arrive queued, so one can come after `finish` has taken the live text. If
            // listening 3 ends and the count goes to 4, a late text numbered 3 is dropped.
            if (listeningNumber == m_listeningCount)
                setLive(text);
        },
        [this] { stop(); });
    if (listening.error) {
        setError(listening.error);
        return;
    }
    // Stored only after a successful start, and `listening` is set last, so listeners find the
    // session in place.
    m_request = listening.request;
    m_task = std::move(listening.task);
    setListening(firstSpeaker);
}

void TranslatorModel::stop() {
    // The microphone is stopped and the tap removed before the request is told that its audio
    // ends.
    m_engine->stop();
    m_engine->removeTap();
    // Both are null until a first listening has succeeded, and `stop` can also run from the
    // recogniser's failure.
    if (m_request)
        m_request->endAudio();
    if (m_task)
        m_task->finish();
    setListening(std::nullopt);
}

QCoro::Task<> TranslatorModel::finish(bool firstSpeaker) {
    // A model released meanwhile (the window closing) drops the turn.
    OwnedPause lastWords(this, lastWordsDelay);
    // The recogniser may still deliver its last words during these 400 ms; they reach `m_live`
    // because the count has not moved yet.
    const bool heard = co_await lastWords;
    if (!heard)
        co_return;
    const QString text = m_live.trimmed();
    // Raised before the live text is cleared, so that a late result cannot fill it again.
    ++m_listeningCount;
    setLive(QString());
    if (text.isEmpty())
        co_return;
    auto translating = translate(text, firstSpeaker);
    co_await translating;
}

// The text is taken by value because the coroutine suspends and a caller's string may be gone by
// then.
QCoro::Task<> TranslatorModel::translate(QString text, bool firstSpeaker) {
    // Both languages are copied up front: changing or swapping the pair while the model works does
    // not redirect this turn.
    const TranslatorLanguage source = firstSpeaker ? m_first : m_second;
    const TranslatorLanguage target = firstSpeaker ? m_second : m_first;
    const TranslatorTurn turn(firstSpeaker, text, QStringLiteral("…"));
    m_turns.append(turn);
    emit turnsChanged();
    changeRunning(+1);
    // Tells after the wait whether the model still exists; no member may be touched before that
    // check.
    QPointer<TranslatorModel> self(this);
    auto translating = translateText(text, source, target);
    const Translation result = co_await translating;
    if (!self)
        co_return;
    setUsedModelFallback(result.fallback);
    fillIn(turn.id, result.text);
    // A failure text is not the partner's language: it is never read in their voice.
    if (m_speakAloud && !result.failed) {
        Speaker::shared().say(result.text, target.id);
        // `say` speaks under a new id, which is read back at once. Speaker reports failures
        // queued, so the id is stored before one can arrive.
        m_spokenID = Speaker::shared().speakingID();
    }
    changeRunning(-1);
}

// There is no on-device translation on this platform: the language model translates.
QCoro::Task<TranslatorModel::Translation> TranslatorModel::translateText(QString text, TranslatorLanguage,
                                                                         TranslatorLanguage to) {
    try {
        auto running = ChatTasks::run(Art::uebersetzen, text, to.modelName, Lang::ui());
        const QString translated = co_await running;
        // `fallback` keeps its default of true, as it does for a failure, so any finished
        // translation turns the tip on.
        co_return Translation{.text = translated};
    } catch (const std::exception&) {
        co_return Translation{.text = failedText(), .failed = true};
    }
}

QString TranslatorModel::failedText() {
    return Lang::t(QStringLiteral("Übersetzung fehlgeschlagen."), QStringLiteral("Translation failed."),
                   QStringLiteral("Översättningen misslyckades."));
}

// Finds the turn by id and not by position, because the list may have changed during the
// translation. If the turn was cleared meanwhile, nothing is stored and neither signal is sent.
void TranslatorModel::fillIn(const QUuid& turn, const QString& translation) {
    for (TranslatorTurn& candidate : m_turns) {
        if (candidate.id == turn) {
            candidate.translation = translation;
            emit turnsChanged();
            emit translationShown(translation);
            return;
        }
    }
}

void TranslatorModel::changeRunning(int delta) {
    const bool wasBusy = busy();
    m_running += delta;
    // Translations may overlap, and only the edges count: 0 to 1 and 1 to 0 emit, 1 to 2 does not.
    if (busy() != wasBusy)
        emit busyChanged();
}

void TranslatorModel::setListening(std::optional<bool> listening) {
    Properties::assign(this, m_listening, listening, &TranslatorModel::listeningChanged);
}

void TranslatorModel::setLive(const QString& live) {
    Properties::assign(this, m_live, live, &TranslatorModel::liveChanged);
}

void TranslatorModel::setError(std::optional<QString> error) {
    Properties::assign(this, m_error, error, &TranslatorModel::errorChanged);
}

void TranslatorModel::setUsedModelFallback(bool used) {
    Properties::assign(this, m_usedModelFallback, used, &TranslatorModel::usedModelFallbackChanged);
}
