#include "engine/PoliteRequests.h"

#include "platform/text/Regex.h"

#include <array>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace PoliteRequests {

namespace {

// Longer than this, a message is no single question.
constexpr qsizetype longestQuestion = 300;

struct GermanVerb {
    QString infinitive;
    QString imperative;
    QString particle;   // a separable verb's particle goes to the end: "Ruf Oma an"
};

// The verbs of the steps' own German commands.
const std::array<GermanVerb, 15>& germanVerbs() {
    static const std::array<GermanVerb, 15> verbs{{
        {u"erinnern"_s, u"Erinnere"_s, {}},     {u"abhaken"_s, u"Hake"_s, u"ab"_s},
        {u"anrufen"_s, u"Ruf"_s, u"an"_s},      {u"eintragen"_s, u"Trag"_s, u"ein"_s},
        {u"setzen"_s, u"Setz"_s, {}},           {u"zeigen"_s, u"Zeig"_s, {}},
        {u"schreiben"_s, u"Schreib"_s, {}},     {u"schicken"_s, u"Schick"_s, {}},
        {u"senden"_s, u"Sende"_s, {}},          {u"notieren"_s, u"Notiere"_s, {}},
        {u"hinzufügen"_s, u"Füg"_s, u"hinzu"_s}, {u"anlegen"_s, u"Leg"_s, u"an"_s},
        {u"erstellen"_s, u"Erstelle"_s, {}},    {u"abspielen"_s, u"Spiel"_s, u"ab"_s},
        {u"spielen"_s, u"Spiel"_s, {}},
    }};
    return verbs;
}

// The verbs of the steps' own Swedish commands: infinitive and imperative.
const std::array<std::pair<QString, QString>, 11>& swedishVerbs() {
    static const std::array<std::pair<QString, QString>, 11> verbs{{
        {u"påminna"_s, u"Påminn"_s}, {u"ringa"_s, u"Ring"_s},     {u"bocka"_s, u"Bocka"_s},
        {u"lägga"_s, u"Lägg"_s},     {u"boka"_s, u"Boka"_s},      {u"skicka"_s, u"Skicka"_s},
        {u"visa"_s, u"Visa"_s},      {u"skriva"_s, u"Skriv"_s},   {u"spela"_s, u"Spela"_s},
        {u"skapa"_s, u"Skapa"_s},    {u"sms:a"_s, u"Sms:a"_s},
    }};
    return verbs;
}

QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

// "Can you …", "Could you please …", "Would you …": English asks with the imperative itself.
std::optional<QString> english(const QString& question) {
    static const Regex form(u"(?i)^(?:can|could|would|will)\\s++you\\s++(?:please\\s++)?(?!not\\b)(\\S.*?)[\\s?!.]*$"_s);
    const std::optional<RegexMatch> match = form.firstMatch(question);
    return match ? std::optional(capitalised(match->group(1))) : std::nullopt;
}

// "Kannst du Oma anrufen?" → "Ruf Oma an": the infinitive at the end becomes the imperative
// at the start.
std::optional<QString> german(const QString& question) {
    static const Regex form(
        u"(?i)^(?:kannst|könntest|würdest)\\s++du\\s++(?:(?:bitte|mal|vielleicht)\\s++)*+(\\S.*?)\\s++(\\p{L}++)[\\s?!.]*$"_s);
    const std::optional<RegexMatch> match = form.firstMatch(question);
    if (!match)
        return std::nullopt;
    const QString verb = match->group(2).toLower();
    for (const GermanVerb& known : germanVerbs())
        if (verb == known.infinitive) {
            QString command = known.imperative + u' ' + match->group(1);
            if (!known.particle.isEmpty())
                command += u' ' + known.particle;
            return command;
        }
    return std::nullopt;
}

// "Kan du påminna mig i morgon …?" → "Påminn mig i morgon …".
std::optional<QString> swedish(const QString& question) {
    static const Regex form(
        u"(?i)^(?:kan|kunde|skulle)\\s++du\\s++(?:(?:snälla|vänligen)\\s++)?(\\p{L}++(?::a)?)\\b(.*?)[\\s?!.]*$"_s);
    const std::optional<RegexMatch> match = form.firstMatch(question);
    if (!match)
        return std::nullopt;
    const QString verb = match->group(1).toLower();
    for (const auto& [infinitive, imperative] : swedishVerbs())
        if (verb == infinitive)
            return imperative + match->group(2);
    return std::nullopt;
}

}

QString asCommand(const QString& message) {
    if (message.size() > longestQuestion)
        return message;
    const QString question = message.trimmed();
    if (question.contains(u'\n'))
        return message;
    for (const auto reading : {english, german, swedish})
        if (const std::optional<QString> command = reading(question))
            return *command;
    return message;
}

}
