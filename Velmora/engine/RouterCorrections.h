#pragma once

#include "engine/Art.h"

#include <QString>
#include <optional>

// Fixed rules applied to the router's judgement of a message, and the helpers its branches
// use: explicit search commands, news, whether a search query fits the message, the target
// language named in a message and the text a text job works on. The news, language and
// correction rules read only what the message asks (RequestReading), never its material;
// the text a job works on is that material.
namespace RouterCorrections {
bool isSearchCommand(const QString& text);
bool isNews(const QString& text);
bool queryFits(const QString& query, const QString& text);
// The German name of a target language named in the text ("Englisch"), if any.
std::optional<QString> languageIn(const QString& text);
Art adjust(Art art, const QString& text);
std::optional<QString> taskText(const QString& prompt, const QString& routerText,
                                const std::optional<QString>& lastAnswer);
}
