#pragma once

#include "platform/speech/AudioCapture.h"

#include <memory>

class SoundSource;

// The desktop's default audio input, with the multimedia module loaded on first use; without
// the module there is no device.
class MicrophoneCapture : public AudioCapture {
    Q_OBJECT
public:
    explicit MicrophoneCapture(QObject* parent = nullptr);
    ~MicrophoneCapture() override;

    Access requestAccess() override;
    QString deviceName() const override;
    bool start() override;
    void stop() override;
    bool isRunning() const override;

private:
    SoundSource* source() const;

    mutable std::unique_ptr<SoundSource> m_source;
    mutable bool m_sought = false;
};
