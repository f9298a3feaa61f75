#pragma once

#include "engine/Lang.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AudioCapture;
class RecognitionRequest;
class RecognitionTask;

// The chat's dictation: listens in one language, hands out the text recognised so far,
// and reports a pause after speech. Lives on the main thread.
class VoiceInput : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds firstWords{12000};  // to begin speaking after the start
        std::chrono::milliseconds pause{1600};        // of quiet after a result
    };

    explicit VoiceInput(QObject* parent = nullptr);
    explicit VoiceInput(Timing timing, QObject* parent = nullptr);
    ~VoiceInput() override;

    bool listening() const { return m_listening; }
    QString text() const { return m_text; }
    std::optional<QString> error() const { return m_error; }

    // Starts listening unless it already does; failures land in `error`.
    void start(Lang language, std::function<void(const QString&)> onText, std::function<void()> onPause);
    // Ends listening and returns the text as recognised.
    QString stop();
    // Forgets the failure of the last start.
    void clearError() { setError(std::nullopt); }

signals:
    void listeningChanged();
    void textChanged();
    void errorChanged();

private:
    void receive(const QString& text);
    void armSilence(std::chrono::milliseconds duration);
    void silenceEnded();
    void setListening(bool listening);
    void setText(const QString& text);
    void setError(std::optional<QString> error);

    Timing m_timing;
    bool m_listening = false;
    QString m_text;
    std::optional<QString> m_error;
    std::unique_ptr<AudioCapture> m_engine;
    std::shared_ptr<RecognitionRequest> m_request;
    std::unique_ptr<RecognitionTask> m_task;
    QTimer m_silence;
    std::function<void(const QString&)> m_onText;
    std::function<void()> m_onPause;
};
