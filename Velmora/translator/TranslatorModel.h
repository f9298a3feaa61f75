#pragma once

#include "translator/TranslatorLanguage.h"
#include "translator/TranslatorTurn.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AudioCapture;
class RecognitionRequest;
class RecognitionTask;

// The state behind the translator tab: the language pair (kept in the settings), the
// turns, listening to one speaker at a time, and translating with the language model.
// Lives on the main thread.
class TranslatorModel : public QObject {
    Q_OBJECT
public:
    struct Translation {
        QString text;
        bool fallback = true;  // not from an on-device translation
        bool failed = false;   // `text` is the failure text
    };

    explicit TranslatorModel(QObject* parent = nullptr);
    ~TranslatorModel() override;

    TranslatorLanguage first() const { return m_first; }
    TranslatorLanguage second() const { return m_second; }
    void setFirst(const TranslatorLanguage& language);
    void setSecond(const TranslatorLanguage& language);
    void swapLanguages();

    QList<TranslatorTurn> turns() const { return m_turns; }
    void setTurns(const QList<TranslatorTurn>& turns);
    std::optional<bool> listening() const { return m_listening; }
    QString live() const { return m_live; }
    // True while any translation runs.
    bool busy() const { return m_running > 0; }
    bool speakAloud() const { return m_speakAloud; }
    void setSpeakAloud(bool speakAloud);
    std::optional<QString> error() const { return m_error; }
    bool usedModelFallback() const { return m_usedModelFallback; }

    // Opens the speaker's microphone when none is open, else ends the open one's turn.
    QCoro::Task<> toggle(bool firstSpeaker);
    // Adds a turn for the text and fills in its translation.
    QCoro::Task<> translate(QString text, bool firstSpeaker);
    static QCoro::Task<Translation> translateText(QString text, TranslatorLanguage from, TranslatorLanguage to);

    static QString failedText();

signals:
    void firstChanged();
    void secondChanged();
    void turnsChanged();
    // A turn's translation (or the failure in its place) came and shows.
    void translationShown(const QString& translation);
    void listeningChanged();
    void liveChanged();
    void busyChanged();
    void speakAloudChanged();
    void errorChanged();
    void usedModelFallbackChanged();

private:
    void start(bool firstSpeaker);
    QCoro::Task<> finish(bool firstSpeaker);
    void stop();
    void setListening(std::optional<bool> listening);
    void setLive(const QString& live);
    void setError(std::optional<QString> error);
    void setUsedModelFallback(bool used);
    void changeRunning(int delta);
    void fillIn(const QUuid& turn, const QString& translation);

    std::unique_ptr<QSettings> m_settings;
    TranslatorLanguage m_first;
    TranslatorLanguage m_second;
    QList<TranslatorTurn> m_turns;
    std::optional<bool> m_listening;
    QString m_live;
    int m_running = 0;
    bool m_speakAloud = true;
    std::optional<QString> m_error;
    bool m_usedModelFallback = false;
    std::unique_ptr<AudioCapture> m_engine;
    std::shared_ptr<RecognitionRequest> m_request;
    std::unique_ptr<RecognitionTask> m_task;
    // Counts listenings; a result of an earlier one (arriving after its text was taken) is dropped.
    int m_listeningCount = 0;
    // The utterance of the latest translation read aloud.
    std::optional<QUuid> m_spokenID;
};
