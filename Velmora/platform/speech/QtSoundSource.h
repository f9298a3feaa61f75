#pragma once

#include "platform/speech/SoundSource.h"

#include <QObject>
#include <memory>

class QAudioSource;

// The desktop's default audio input, built into the multimedia module (MicrophoneCapture loads it).
class QtSoundSource final : public SoundSource {
public:
    ~QtSoundSource() override;

    AudioCapture::Access requestAccess() override;
    QString deviceName() const override;
    bool start(Deliver deliver) override;
    void stop() override;
    bool isRunning() const override { return m_source != nullptr; }

private:
    QObject m_context;
    std::unique_ptr<QAudioSource> m_source;
};
