#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

// The microphone as speech recognition hears it: 16 kHz mono, signed 16-bit samples,
// handed to one tap on the main thread while capture runs.
class AudioCapture : public QObject {
    Q_OBJECT
public:
    using Tap = std::function<void(const QByteArray& samples)>;
    static constexpr int sampleRate = 16000;

    enum class Access { granted, noDevice, refused };

    using QObject::QObject;

    // Whether the desktop lets the app record: there is an input device and it opens.
    virtual Access requestAccess() = 0;
    // The input device as the desktop names it; empty when unknown.
    virtual QString deviceName() const = 0;
    // Starts capture; false when the device does not start.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Replaces the tap.
    void installTap(Tap tap) { m_tap = std::move(tap); }
    void removeTap() { m_tap = {}; }

protected:
    void deliver(const QByteArray& samples) {
        if (m_tap)
            m_tap(samples);
    }

private:
    Tap m_tap;
};
