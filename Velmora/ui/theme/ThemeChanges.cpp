/*
 * Holds the process's one notifier, created at the first call.
 */
#include "ui/theme/ThemeChanges.h"

ThemeChanges& ThemeChanges::shared() {
    static ThemeChanges instance;
    return instance;
}
