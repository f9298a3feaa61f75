#pragma once

#include "ui/theme/AppTheme.h"
#include "platform/store/UserDefaults.h"

#include <optional>

// Writes the stored theme string as the user (or another program) may have left it; nullopt
// removes it.
inline void storeThemeRaw(const std::optional<QString>& raw) {
    const std::unique_ptr<QSettings> settings = UserDefaults::open();
    if (raw) {
        UserDefaults::write(*settings, AppTheme::key, *raw);
        return;
    }
    settings->remove(AppTheme::key);
    settings->sync();
}

// Leaves no stored theme behind for the next test.
struct ForgetTheme {
    ForgetTheme() = default;
    ForgetTheme(const ForgetTheme&) = delete;
    ForgetTheme& operator=(const ForgetTheme&) = delete;
    ~ForgetTheme() { storeThemeRaw(std::nullopt); }
};
