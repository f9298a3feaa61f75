#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Keyword tests of the direct-tool chain: create requests without content, weather and
// the place it names, things to do nearby, table arithmetic, and messages kept off the web.
// The weather, place, surroundings and web tests read only what the message asks
// (RequestReading), in whole words: a pasted or quoted text names no weather and no place.
// What makes a weather question is WeatherQuestion's.
namespace ChainPredicates {
// `recipientName` is the addressee the contacts tool reads from the same message, if any;
// its words say nothing about the content and are removed before judging.
bool lacksContent(const QString& text, const std::optional<QString>& recipientName);
bool isWeatherQuestion(const QString& text);
bool namesPlace(const QString& text);
// The place a weather question names: the most likely of its place candidates.
std::optional<QString> namedPlace(const QString& text);
// The names the request may mean as its place, most likely first, for the place search to
// confirm: what the request names (after "in", in any case, or beside "Wetter" in a terse
// request), else what the user names around a question without a place, the last first.
// A whole name keeps all its words ("Neustadt an der Weinstraße"); a time word, an article or
// a weather word is none ("im Sommer", "for the wedding"), while "Winterthur" is a name.
QStringList placeCandidates(const QString& text);
bool asksAboutSurroundings(const QString& text);
bool isTableCalculation(const QString& text);
bool skipsWeb(const QString& text);
}
