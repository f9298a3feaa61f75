#include "engine/GivenNames.h"

#include <gtest/gtest.h>

// Read from the German and Swedish dictionaries the system installs.
TEST(GivenNames, GivenNamesAreToldFromNounsOpeningWordsPlacesAndDays) {
    for (const char* name : {"Tom", "Jürgen", "Sabine", "Maja", "Ingrid", "Sven", "Björn", "Lisa", "Emma",
                             "Johan", "Ebba", "Sarah", "Olivia", "Anna"})
        EXPECT_TRUE(GivenNames::isGivenName(QString::fromUtf8(name))) << name;
    for (const char* other : {
             "Genau", "Stimmt", "Moment", "Achtung", "Morning", "Anyway", "Godmorgon", "Du", "Ehrlich",
             "Mensch", "Zahnpasta", "Feierabend", "Wochenende",     // German nouns and opening words
             "Berlin", "München", "Malmö", "Göteborg", "Bremen",   // places
             "Montag", "Monday", "Dezember", "Weihnachten",        // days, months, holidays
             "Anders", "Right", "tom", "T"})
        EXPECT_FALSE(GivenNames::isGivenName(QString::fromUtf8(other))) << other;
}
