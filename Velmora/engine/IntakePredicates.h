#pragma once

#include "tools/personal/HealthTool.h"

#include <QString>
#include <optional>

// What the intake of a message asks of its text before the model sees it: short follow-ups
// and their topic, follow-ups about a contact, a health measure or a time, inline text jobs,
// small talk and bare confirmations.
namespace IntakePredicates {
bool isShortFollowUp(const QString& text);
QString followUpTopic(const QString& text);
// The follow-up rebuilt as a German question about the contact `name`.
std::optional<QString> contactFollowUp(const QString& text, const QString& name);
// The German word for a health measure, used to rebuild a follow-up into a full question.
QString healthWord(const HealthTool::Metric& metric);
// The time expression of a short follow-up such as "Und morgen?", lower-cased.
std::optional<QString> followUpRest(const QString& text);
// The place of a short follow-up such as "Und in München?", "and in Bremen?", "Och i Malmö?", as
// written; a follow-up without the preposition ("Und Anna?") may ask about a person.
std::optional<QString> followUpPlace(const QString& text);
bool isTextTask(const QString& text);
bool isSmallTalk(const QString& text);
bool isConfirmation(const QString& text);
}
