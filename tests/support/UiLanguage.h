#pragma once

#include "engine/Lang.h"

#include <QStringList>

// Sets the UI language for one scope of a test and restores the system's afterwards.
class UiLanguage {
public:
    explicit UiLanguage(Lang lang) { Lang::setPreferredLanguagesForTesting(QStringList{lang.rawValue()}); }
    ~UiLanguage() { Lang::setPreferredLanguagesForTesting(std::nullopt); }
    UiLanguage(const UiLanguage&) = delete;
    UiLanguage& operator=(const UiLanguage&) = delete;
};
