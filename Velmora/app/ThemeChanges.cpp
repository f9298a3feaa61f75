/*
 * Holds the one ThemeChanges object, built when shared() is first called.
 */
#include "app/ThemeChanges.h"

ThemeChanges& ThemeChanges::shared() {
    static ThemeChanges instance;
    return instance;
}
