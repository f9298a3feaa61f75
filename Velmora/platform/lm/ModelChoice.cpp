/*
 * Saves the picked path first, then reloads the backend, then signals listeners; a failed write
 * returns before the reload and the signal.
 */
#include "platform/lm/ModelChoice.h"

#include "platform/lm/LanguageModelBackend.h"
#include "platform/store/UserDefaults.h"

const QString ModelChoice::settingKey = QStringLiteral("modelPath");

ModelChoice& ModelChoice::shared() {
    static ModelChoice choice;
    return choice;
}

bool ModelChoice::choose(const QString& path) {
    if (!UserDefaults::write(*UserDefaults::open(), settingKey, path))
        return false;
    LanguageModelBackend::reload();
    emit modelChanged();
    return true;
}
