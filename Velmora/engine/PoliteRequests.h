#pragma once

#include "engine/Lang.h"

#include <QString>
#include <optional>

// The steps know their commands in the imperative ("Erinnere mich …", "Ruf Oma an", "Påminn
// mig …", "Remind me …"). A polite question or a wish asks for the same with the verb in
// another form: "Kannst du mich morgen erinnern?", "Ich bitte dich, Oma anzurufen", "Ich
// möchte, dass du mich erinnerst", "Jag vill att du påminner mig", "I'd like you to remind
// me …". This turns what follows such a frame into the imperative the steps read.
namespace PoliteRequests {

// The command `rest` asks for in `lang`, its step verb turned into the imperative: "mich
// morgen um 9 daran erinnern, Oma anzurufen" → "Erinnere mich morgen um 9 daran, Oma
// anzurufen"; "påminner mig i morgon" → "Påminn mig i morgon". English takes its first
// word as the verb. None when no verb of a step stands in it.
std::optional<QString> command(const QString& rest, Lang lang);

// "Erinnerst du mich morgen …", "Rufst du Oma an", "Påminner du mig …": a question whose
// finite verb of a step comes first, before "du", as the same command.
std::optional<QString> commandOfVerbFirst(const QString& question, Lang lang);

// "Günter Deuschle anzurufen" → "Günter Deuschle anrufen", "die Pflanzen zu gießen" → "die
// Pflanzen gießen": a German phrase ending in a zu-infinitive, as a to-do names what to do.
QString withPlainInfinitive(const QString& phrase);

// Whether `word` is the imperative of a step verb: "Erinnere", "Ruf", "Remind", "Påminn".
bool isStepImperative(const QString& word);
// The same in German only: "Mark Lee anrufen" opens with a name, not with "mark".
bool isGermanStepImperative(const QString& word);

// Whether `word` is the German infinitive of a step verb: "setzen", "anrufen", "eintragen"
// ("Milch auf die Einkaufsliste setzen bitte").
bool isStepInfinitive(const QString& word);

}
