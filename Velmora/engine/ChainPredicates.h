#pragma once

#include <QString>
#include <optional>

// Keyword tests of the direct-tool chain: create requests without content, weather and
// the place it names, things to do nearby, table arithmetic, and messages kept off the web.
// The weather, place, surroundings and web tests read only what the message asks
// (RequestReading), in whole words: a pasted or quoted text names no weather and no place.
namespace ChainPredicates {
// `recipientName` is the addressee the contacts tool reads from the same message, if any;
// its words say nothing about the content and are removed before judging.
bool lacksContent(const QString& text, const std::optional<QString>& recipientName);
bool isWeatherQuestion(const QString& text);
bool namesPlace(const QString& text);
std::optional<QString> namedPlace(const QString& text);
bool asksAboutSurroundings(const QString& text);
bool isTableCalculation(const QString& text);
bool skipsWeb(const QString& text);
}
