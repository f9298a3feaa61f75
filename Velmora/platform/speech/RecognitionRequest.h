#pragma once

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// The audio of one recognition: appended as it is captured, taken by the recogniser's
// thread. Safe to use from both threads.
class RecognitionRequest {
public:
    void append(const QByteArray& samples);
    // No more audio will come; what was appended is still recognised.
    void endAudio();
    // Ends at once: what was not recognised yet is dropped.
    void cancel();
    bool isCancelled() const;

    // The next block of audio, waiting for one; none once the audio ended and was all
    // taken, or the request was cancelled.
    std::optional<QByteArray> next();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_blocks;
    bool m_ended = false;
    bool m_cancelled = false;
};
