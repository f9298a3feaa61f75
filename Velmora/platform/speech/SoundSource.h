#pragma once

#include "platform/speech/AudioCapture.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The desktop's default audio input in the format speech recognition hears. Implemented in the
// multimedia module (over Qt Multimedia), so inline throughout: the module links none of the
// app's code. Main thread.
class SoundSource {
public:
    using Deliver = std::function<void(const QByteArray& samples)>;

    virtual ~SoundSource() = default;

    virtual AudioCapture::Access requestAccess() = 0;
    // Empty when unknown.
    virtual QString deviceName() const = 0;
    // Starts capture, handing each batch of samples to `deliver`; false when the device does not start.
    virtual bool start(Deliver deliver) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};
