/*
 * Rewrites the words after a polite frame as an imperative, with fixed verb tables for German and
 * Swedish. command() picks the language: German looks for a verb form anywhere in the text and
 * moves it to the front, Swedish and English look only at the start, after filler words.
 * commandOfVerbFirst() handles questions that contain "du", and withPlainInfinitive() works on its
 * own, by pattern alone. The tables are built on first use and only read afterwards.
 */
#include "engine/PoliteRequests.h"

#include "engine/QuoteMarks.h"
#include "platform/text/Regex.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace PoliteRequests {

namespace {

struct GermanVerb {
    QString infinitive;
    QString imperative;
    QString particle;  // a separable verb's particle goes to the end: "Ruf Oma an"
    // Lower case, as it is compared with a lower-cased word. Empty for a verb that is not to be
    // recognised by a "du" form, neither in a question nor after "dass".
    QString du;        // the finite form after "du" in a main clause: "Rufst du Oma an?"

    // "anzurufen", or "zu erinnern" (two words).
    QString zuInfinitive() const {
        return particle.isEmpty() ? u"zu "_s + infinitive : particle + u"zu"_s + infinitive.mid(particle.size());
    }
    // "dass du Oma anrufst": the particle stays with the verb at the end of the clause.
    QString subordinate() const { return particle + du; }
};

// The verbs of the steps' own German commands, and words that ask for the same step.
const std::vector<GermanVerb>& germanVerbs() {
    // Being static, the table outlives each call, which the pointer in Found relies on.
    static const std::vector<GermanVerb> verbs{
        {u"erinnern"_s, u"Erinnere"_s, {}, u"erinnerst"_s},     {u"abhaken"_s, u"Hake"_s, u"ab"_s, u"hakst"_s},
        {u"anrufen"_s, u"Ruf"_s, u"an"_s, u"rufst"_s},           {u"eintragen"_s, u"Trag"_s, u"ein"_s, u"trägst"_s},
        {u"reinschreiben"_s, u"Trag"_s, u"ein"_s, {}},           {u"aufschreiben"_s, u"Schreib"_s, u"auf"_s, {}},
        {u"setzen"_s, u"Setz"_s, {}, u"setzt"_s},                {u"zeigen"_s, u"Zeig"_s, {}, u"zeigst"_s},
        {u"schreiben"_s, u"Schreib"_s, {}, u"schreibst"_s},      {u"schicken"_s, u"Schick"_s, {}, u"schickst"_s},
        {u"senden"_s, u"Sende"_s, {}, u"sendest"_s},             {u"notieren"_s, u"Notiere"_s, {}, u"notierst"_s},
        {u"hinzufügen"_s, u"Füg"_s, u"hinzu"_s, u"fügst"_s},     {u"anlegen"_s, u"Leg"_s, u"an"_s, u"legst"_s},
        {u"erstellen"_s, u"Erstelle"_s, {}, u"erstellst"_s},     {u"machen"_s, u"Mach"_s, {}, u"machst"_s},
        {u"abspielen"_s, u"Spiel"_s, u"ab"_s, u"spielst"_s},     {u"spielen"_s, u"Spiel"_s, {}, u"spielst"_s},
        {u"merken"_s, u"Merk"_s, {}, u"merkst"_s},               {u"zeichnen"_s, u"Zeichne"_s, {}, u"zeichnest"_s},
        {u"malen"_s, u"Mal"_s, {}, u"malst"_s},
    };
    return verbs;
}

struct SwedishVerb {
    QString infinitive;
    QString imperative;
    // Swedish has one present form for the question and for the clause after "att", so no second
    // field is needed as in German.
    QString present;  // "Jag vill att du påminner mig", "Påminner du mig?"
};

const std::vector<SwedishVerb>& swedishVerbs() {
    static const std::vector<SwedishVerb> verbs{
        {u"påminna"_s, u"Påminn"_s, u"påminner"_s}, {u"ringa"_s, u"Ring"_s, u"ringer"_s},
        {u"bocka"_s, u"Bocka"_s, u"bockar"_s},      {u"lägga"_s, u"Lägg"_s, u"lägger"_s},
        {u"boka"_s, u"Boka"_s, u"bokar"_s},         {u"skicka"_s, u"Skicka"_s, u"skickar"_s},
        {u"visa"_s, u"Visa"_s, u"visar"_s},         {u"skriva"_s, u"Skriv"_s, u"skriver"_s},
        {u"spela"_s, u"Spela"_s, u"spelar"_s},      {u"skapa"_s, u"Skapa"_s, u"skapar"_s},
        {u"sms:a"_s, u"Sms:a"_s, u"sms:ar"_s},      {u"komma"_s, u"Kom"_s, u"kommer"_s},
        {u"notera"_s, u"Notera"_s, u"noterar"_s},   {u"sätta"_s, u"Sätt"_s, u"sätter"_s},
        {u"rita"_s, u"Rita"_s, u"ritar"_s},         {u"mejla"_s, u"Mejla"_s, u"mejlar"_s},
        {u"spara"_s, u"Spara"_s, u"sparar"_s},      {u"göra"_s, u"Gör"_s, u"gör"_s},
    };
    return verbs;
}

// The English verbs of the steps' commands.
const QSet<QString>& englishImperatives() {
    // Only isStepImperative() reads this set; english() takes its verb by pattern and does not
    // look here. Entries must be lower case.
    static const QSet<QString> verbs{
        u"remind"_s, u"call"_s,     u"add"_s,      u"put"_s,     u"text"_s,   u"write"_s,  u"send"_s,
        u"schedule"_s, u"check"_s,  u"show"_s,     u"note"_s,    u"remember"_s, u"make"_s, u"create"_s,
        u"draw"_s,   u"paint"_s,    u"email"_s,    u"e-mail"_s,  u"mail"_s,   u"message"_s, u"book"_s,
        u"block"_s,  u"set"_s,      u"play"_s,     u"mark"_s,    u"ring"_s,   u"phone"_s,  u"save"_s,
        u"enter"_s,  u"draft"_s,    u"compose"_s,  u"generate"_s, u"tick"_s,
    };
    return verbs;
}

// "Erinner", "Setze", "Trage": the other spellings of a German imperative.
const QSet<QString>& germanImperativeVariants() {
    // "pack" and "packe" have no entry in germanVerbs(), so they are known as imperatives only and
    // are not found as "packen".
    static const QSet<QString> words{
        u"erinner"_s, u"setze"_s, u"trage"_s, u"schreibe"_s, u"schicke"_s, u"zeige"_s, u"füge"_s, u"lege"_s,
        u"mache"_s, u"spiele"_s, u"merke"_s, u"notier"_s, u"erstell"_s, u"hak"_s, u"pack"_s, u"packe"_s, u"male"_s,
    };
    return words;
}

QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

// Where `word` stands in `text` as a whole word, ignoring case, from `from`.
qsizetype wordAt(const QString& text, const QString& word, qsizetype from = 0) {
    // A hit inside a word is passed over and the search goes on one character later: "du" in
    // "Produkt du" is refused at 3 and found at 8.
    for (qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + word.size();
        const bool starts = at == 0 || !QuoteMarks::isWordChar(text.at(at - 1));
        const bool ends = after >= text.size() || !QuoteMarks::isWordChar(text.at(after));
        if (starts && ends)
            return at;
    }
    return -1;
}

// Joins the parts of a command with one space, none before a comma or colon.
QString joined(const QStringList& parts) {
    QString command;
    for (const QString& part : parts) {
        const QString trimmed = part.trimmed();
        // Skipping blank parts lets callers pass an empty particle or remainder without getting a
        // double space, and makes front() below valid.
        if (trimmed.isEmpty())
            continue;
        if (!command.isEmpty() && !u",:;"_s.contains(trimmed.front()))
            command += u' ';
        command += trimmed;
    }
    return command;
}

struct Found {
    const GermanVerb* verb = nullptr;
    qsizetype at = -1;
    qsizetype length = 0;
};

// The earliest German step verb in `rest`, in any of its forms after a frame.
Found firstGermanVerb(const QString& rest) {
    Found first;
    for (const GermanVerb& verb : germanVerbs()) {
        // Without a "du" form, subordinate() would be the bare particle, and the "auf" of "auf die
        // Liste" would pass for the verb "aufschreiben".
        const QString forms[] = {verb.infinitive, verb.zuInfinitive(), verb.du.isEmpty() ? QString() : verb.subordinate()};
        for (const QString& form : forms) {
            if (form.isEmpty())
                continue;
            const qsizetype at = wordAt(rest, form);
            // The earliest place wins, so in "mich daran erinnern, Oma anzurufen" the second verb
            // stays part of the content. It also makes "zu erinnern" win over the "erinnern"
            // inside it, and the "zu" goes with the verb.
            if (at >= 0 && (first.at < 0 || at < first.at))
                first = Found{&verb, at, form.size()};
        }
    }
    return first;
}

std::optional<QString> german(const QString& rest) {
    // Needed when more than one space follows "zu": in "mich zu  erinnern" only the bare
    // infinitive matches, which leaves "mich zu" before it.
    static const Regex trailingZu(u"(?i)\\s+zu$"_s);
    // Drops a modal that follows the infinitive at the end of a clause: "mich morgen erinnern
    // könntest" becomes "Erinnere mich morgen".
    static const Regex leadingModal(u"(?i)^\\s*(?:kannst|könntest|würdest|willst|magst|kann|könnte|würde)\\b"_s);
    const Found found = firstGermanVerb(rest);
    if (!found.verb) {
        // "Sei so gut und erinnere mich …": the frame is followed by the command itself.
        const QString first = rest.section(u' ', 0, 0, QString::SectionSkipEmpty);
        return isStepImperative(first) ? std::optional(capitalised(rest.trimmed())) : std::nullopt;
    }
    const QString before = trailingZu.replaceFirst(rest.left(found.at).trimmed(), QString());
    const QString after = leadingModal.replaceFirst(rest.mid(found.at + found.length), QString());
    // The particle goes behind what stood before the verb: "mich morgen anrufen bitte" gives
    // "Ruf", "mich morgen", "an", "bitte".
    return joined({found.verb->imperative, before, found.verb->particle, after});
}

std::optional<QString> swedish(const QString& rest) {
    static const Regex lead(u"(?i)^(?:(?:snälla|vänligen|bara|kunna|att)\\s++)*"_s);
    const QString stripped = lead.replaceFirst(rest.trimmed(), QString());
    const QString first = stripped.section(u' ', 0, 0).toLower();
    // Unlike in German, the verb must be the first word once the fillers are gone; a verb further
    // on is not looked for.
    for (const SwedishVerb& verb : swedishVerbs())
        if (first == verb.infinitive || first == verb.present)
            return joined({verb.imperative, stripped.mid(first.size())});
    return isStepImperative(first) ? std::optional(capitalised(stripped)) : std::nullopt;
}

std::optional<QString> english(const QString& rest) {
    static const Regex lead(u"(?i)^(?:(?:please|kindly|just)\\s++)*"_s);
    // Accepts whatever word comes first, step verb or not, except these four as whole words: "be
    // quiet" gives none, "beat the eggs" passes.
    static const Regex verb(u"(?i)^(?!(?:not|to|be|have)\\b)\\p{L}[\\p{L}\\-]*+\\b"_s);
    const QString stripped = lead.replaceFirst(rest.trimmed(), QString());
    if (!verb.matches(stripped))
        return std::nullopt;
    return capitalised(stripped);
}

}

std::optional<QString> command(const QString& rest, Lang lang) {
    switch (lang) {
    case Lang::de: return german(rest);
    case Lang::en: return english(rest);
    case Lang::sv: return swedish(rest);
    }
    return std::nullopt;
}

std::optional<QString> commandOfVerbFirst(const QString& question, Lang lang) {
    const QString first = question.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower();
    const qsizetype du = wordAt(question, u"du"_s);
    if (du < 0)
        return std::nullopt;
    // Skips the two letters of "du"; whatever stood between the verb and "du" is dropped too.
    const QString rest = question.mid(du + 2);
    if (lang == Lang::de) {
        // The particle is not added, as it already stands in the rest: "Rufst du Oma an" gives
        // "Ruf" and "Oma an". "abspielen" and "spielen" share both forms, so it does not matter
        // which one matches.
        for (const GermanVerb& verb : germanVerbs())
            if (!verb.du.isEmpty() && first == verb.du)
                return joined({verb.imperative, rest});
    }
    if (lang == Lang::sv) {
        for (const SwedishVerb& verb : swedishVerbs())
            if (first == verb.present)
                return joined({verb.imperative, rest});
    }
    // English always ends here, as it has no such form with "du".
    return std::nullopt;
}

QString withPlainInfinitive(const QString& phrase) {
    // The word after "zu" must be in lower case and end the phrase, so "zu Hause" stays as it is.
    static const Regex separate(u"(?<=\\s|^)zu\\s++(\\p{Ll}\\p{L}*+)$"_s);
    // Takes the "zu" out from behind a listed particle: "einzutragen" is read as "ein", "zu",
    // "tragen" and becomes "eintragen". The name hides the function joined() in here.
    static const Regex joined(
        u"\\b(an|ab|auf|aus|ein|mit|vor|nach|hinzu|hin|her|weg|zurück|los|fest|bei|durch|rein|raus|dazu|um)zu(\\p{L}{2,}en)$"_s);
    return joined.replaceFirst(separate.replaceFirst(phrase, u"$1"_s), u"$1$2"_s);
}

// Looks through all three languages whatever the request is in, so german() also lets a command
// such as "remind me at nine" through.
bool isStepImperative(const QString& word) {
    const QString lower = word.toLower();
    if (englishImperatives().contains(lower) || germanImperativeVariants().contains(lower))
        return true;
    for (const GermanVerb& verb : germanVerbs())
        if (lower == verb.imperative.toLower())
            return true;
    for (const SwedishVerb& verb : swedishVerbs())
        if (lower == verb.imperative.toLower())
            return true;
    return false;
}

// "ring" counts for isStepImperative(), as English and Swedish, but not here.
bool isGermanStepImperative(const QString& word) {
    const QString lower = word.toLower();
    return germanImperativeVariants().contains(lower) ||
           std::any_of(germanVerbs().begin(), germanVerbs().end(),
                       [&](const GermanVerb& verb) { return lower == verb.imperative.toLower(); });
}

// Only the plain form counts: "anzurufen" and "anrufst" give false.
bool isStepInfinitive(const QString& word) {
    const QString lower = word.toLower();
    return std::any_of(germanVerbs().begin(), germanVerbs().end(),
                       [&](const GermanVerb& verb) { return lower == verb.infinitive; });
}

}
