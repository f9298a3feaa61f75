/*
 * Queues audio blocks between a capturing thread and a recognising one, with one mutex over the
 * queue and both flags. Ending lets the queue run dry, while cancelling empties it; after either,
 * new blocks are ignored.
 */
#include "platform/speech/RecognitionRequest.h"

void RecognitionRequest::append(const QByteArray& samples) {
    {
        const std::lock_guard guard(m_lock);
        if (m_ended || m_cancelled)
            return;
        m_blocks.push_back(samples);
    }
    m_changed.notify_one();
}

void RecognitionRequest::endAudio() {
    {
        const std::lock_guard guard(m_lock);
        m_ended = true;
    }
    m_changed.notify_one();
}

void RecognitionRequest::cancel() {
    {
        const std::lock_guard guard(m_lock);
        m_cancelled = true;
        m_blocks.clear();
    }
    m_changed.notify_one();
}

bool RecognitionRequest::isCancelled() const {
    const std::lock_guard guard(m_lock);
    return m_cancelled;
}

std::optional<QByteArray> RecognitionRequest::next() {
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return m_cancelled || m_ended || !m_blocks.empty(); });
    // An empty queue here means the audio ended, since blocks appended before that are handed out
    // first.
    if (m_cancelled || m_blocks.empty())
        return std::nullopt;
    QByteArray block = m_blocks.front();
    m_blocks.pop_front();
    return block;
}
