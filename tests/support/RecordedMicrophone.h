#pragma once

#include "platform/speech/AudioCapture.h"

#include <QTimer>

// A microphone that plays a recording (16 kHz mono, 16-bit) into the tap, block by block
// at a steady pace, and then stays quiet; access and start can be made to fail.
class RecordedMicrophone : public AudioCapture {
    Q_OBJECT
public:
    struct Setup {
        QByteArray recording;
        bool present = true;
        bool accessible = true;
        QString name;
        bool starts = true;
        int blockMs = 16;  // a block of 64 ms of sound every blockMs
    };

    explicit RecordedMicrophone(Setup setup, QObject* parent = nullptr);

    Access requestAccess() override {
        if (!m_setup.present)
            return Access::noDevice;
        return m_setup.accessible ? Access::granted : Access::refused;
    }
    QString deviceName() const override { return m_setup.name; }
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }

    int starts() const { return m_starts; }

    // The samples of a raw 16 kHz recording of pocketsphinx-testdata.
    static QByteArray testRecording(const QString& name);
    static QString goForward() { return QStringLiteral("goforward.raw"); }

private:
    void feed();

    Setup m_setup;
    QTimer m_clock;
    qsizetype m_position = 0;
    bool m_running = false;
    int m_starts = 0;
};
