#pragma once

#include "platform/speech/AudioCapture.h"

#include <memory>

class QAudioSource;

// The desktop's default audio input, through Qt Multimedia.
class MicrophoneCapture : public AudioCapture {
    Q_OBJECT
public:
    explicit MicrophoneCapture(QObject* parent = nullptr);
    ~MicrophoneCapture() override;

    bool requestAccess() override;
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_source != nullptr; }

private:
    std::unique_ptr<QAudioSource> m_source;
};
