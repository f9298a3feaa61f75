#pragma once

#include <QString>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// What was made of the last few texts, the most recent first: the readings of one turn ask
// about the same few texts (a message, its clauses) again and again. Not shared between
// threads: each keeps its own, as a thread_local.
template <typename Made, std::size_t kept = 4>
class RecentTexts {
public:
    // What `make` makes of `text`, made now only when `text` is not among the last few.
    template <typename Make>
    const Made& of(const QString& text, Make make) {
        const auto found = std::find_if(m_recent.begin(), m_recent.end(), [&](const auto& entry) {
            return entry.first.size() == text.size() && entry.first == text;
        });
        if (found != m_recent.end()) {
            std::rotate(m_recent.begin(), found, found + 1);
            return m_recent.front().second;
        }
        // Made first: making may ask about other texts. The text is copied, as it may be a view
        // of memory that changes.
        Made made = make(text);
        m_recent.insert(m_recent.begin(), {QString(text.constData(), text.size()), std::move(made)});
        if (m_recent.size() > kept)
            m_recent.pop_back();
        return m_recent.front().second;
    }

private:
    std::vector<std::pair<QString, Made>> m_recent;
};
