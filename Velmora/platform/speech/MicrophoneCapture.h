#pragma once

#include "platform/speech/AudioCapture.h"

#include <memory>

class QAudioSource;

// The desktop's default audio input.
class MicrophoneCapture : public AudioCapture {
    Q_OBJECT
public:
    explicit MicrophoneCapture(QObject* parent = nullptr);
    ~MicrophoneCapture() override;

    Access requestAccess() override;
    QString deviceName() const override;
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_source != nullptr; }

private:
    std::unique_ptr<QAudioSource> m_source;
};
