#pragma once

#include "engine/Lang.h"

#include <QObject>
#include <QUuid>
#include <memory>
#include <optional>

class AudioOutput;
class SpeechSynthesizer;

// The app's one speech output: speaks one text at a time and tells which utterance plays.
// Lives on the main thread.
class Speaker : public QObject {
    Q_OBJECT
public:
    static Speaker& shared();

    // Replaces where speech goes (tests write WAV files); speaking stops.
    void setOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& output();

    std::optional<QUuid> speakingID() const { return m_speakingID; }
    // Starts speaking the text under the id in the voice of its detected language, or stops
    // it when that id is playing.
    void toggle(const QString& text, const QUuid& id);
    // Speaks the text at once in the voice of a BCP-47 language tag, under a new id.
    void say(const QString& text, const QString& language);
    void stop();

    // "de-DE", "en-GB" or "sv-SE".
    static QString voiceLanguage(Lang lang);
    // Why nothing was heard when there is nowhere to play, in the UI language.
    static QString noOutputText();

signals:
    void speakingIDChanged();
    // The utterance under the id could not be played; speakingID has turned none.
    void failed(const QUuid& id);

private:
    explicit Speaker(std::unique_ptr<AudioOutput> output);
    ~Speaker() override;
    void setSpeakingID(std::optional<QUuid> id);

    std::unique_ptr<SpeechSynthesizer> m_synth;
    std::optional<QUuid> m_speakingID;
};
