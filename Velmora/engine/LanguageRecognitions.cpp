#include "engine/LanguageRecognitions.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace LanguageRecognitions {

namespace {
std::atomic<int> recognitions = 0;
}

std::vector<LanguageHypothesis> of(const QString& window, const Recognize& recognize) {
    constexpr size_t kept = 8;
    thread_local std::vector<std::pair<QString, std::vector<LanguageHypothesis>>> recent;
    const auto found = std::find_if(recent.begin(), recent.end(), [&](const auto& known) {
        return known.first.size() == window.size() && known.first == window;
    });
    if (found != recent.end())
        return found->second;
    ++recognitions;
    std::vector<LanguageHypothesis> hypotheses = recognize(window);
    if (recent.size() == kept)
        recent.erase(recent.begin());
    recent.emplace_back(window, hypotheses);
    return hypotheses;
}

int made() {
    return recognitions;
}

}
