/*
 * Each thread keeps its own recent hypotheses, so looking them up needs no lock, while one atomic
 * counter adds up fresh recognitions across all threads.
 */
#include "engine/LanguageRecognitions.h"

#include "platform/text/RecentTexts.h"

#include <atomic>

namespace LanguageRecognitions {

namespace {
std::atomic<int> recognitions = 0;
}

std::vector<LanguageHypothesis> of(const QString& window, const Recognize& recognize) {
    thread_local RecentTexts<std::vector<LanguageHypothesis>, 8> recent;
    return recent.of(window, [&](const QString& window) {
        ++recognitions;
        return recognize(window);
    });
}

int made() {
    return recognitions;
}

}
