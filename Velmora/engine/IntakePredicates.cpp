/*
 * Sorts short messages by word limits and fixed German, English and Swedish patterns. Most checks
 * lower-case and trim the text first, since their patterns are written in lower case and several
 * are anchored to the start or end. The follow-up readers return the piece they found or a rebuilt
 * German question, and nothing when the message does not fit; the yes-or-no checks share no state
 * with them. The tables and patterns are built on first use and then kept.
 */
#include "engine/IntakePredicates.h"

#include "engine/MessageText.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace IntakePredicates {

namespace {

// The space after each opener keeps it a whole word: "on " does not match "online".
const QStringList& followUpOpeners() {
    static const QStringList openers{
        u"über "_s, u"zu "_s,  u"zum "_s, u"zur "_s, u"und "_s,  u"und über "_s,
        u"about "_s, u"on "_s, u"and "_s, u"om "_s,  u"och "_s,  u"kring "_s,
    };
    return openers;
}

// Fillers such as "das" and "it" stand beside the words for yes because isConfirmation needs each
// word of the message in this set: "ja, mach das" passes, "ja, morgen" does not.
const QSet<QString>& confirmationWords() {
    static const QSet<QString> words{
        u"ja"_s,     u"jo"_s,     u"jep"_s,   u"jap"_s,     u"ok"_s,     u"okay"_s,  u"okey"_s,
        u"gerne"_s,  u"gern"_s,   u"klar"_s,  u"sicher"_s,  u"bitte"_s,  u"dann"_s,  u"mach"_s,
        u"machs"_s,  u"mach's"_s, u"das"_s,   u"es"_s,      u"los"_s,    u"genau"_s, u"yes"_s,
        u"yeah"_s,   u"yep"_s,    u"sure"_s,  u"please"_s,  u"go"_s,     u"ahead"_s, u"do"_s,
        u"it"_s,     u"then"_s,   u"tack"_s,  u"javisst"_s, u"gör"_s,    u"det"_s,   u"kör"_s,
        u"absolut"_s, u"super"_s,
    };
    return words;
}

// Written for text that isSmallTalk has normalised: lower case, straight apostrophes and no
// punctuation at the ends. The pattern ending in "$" finds "und dir?" only because the question
// mark is gone by then.
const std::vector<Regex>& smallTalkPatterns() {
    static const std::vector<Regex> patterns{
        Regex(u"^(hallo|hi|hey|moin|servus|grüß dich|guten (morgen|tag|abend)|hej|hejsan|tjena|hello|good (morning|afternoon|evening))\\b"_s),
        Regex(u"\\bwie geht'?s\\b|\\bwie geht es (dir|ihnen|euch)\\b|\\bwie läuft'?s\\b|\\bwas machst du\\b|\\bhow are you\\b|\\bhow'?s it going\\b|\\bhur mår du\\b|\\bhur är läget\\b|\\bläget\\b"_s),
        Regex(u"\\b(mir geht'?s|mir geht es|ich bin|ich fühle mich|i'?m|i am|i feel|jag mår|jag är)\\b.*\\b(gut|super|prima|bestens|ok|okay|schlecht|müde|traurig|glücklich|fine|good|great|well|tired|bad|bra|dåligt|trött|glad)\\b"_s),
        Regex(u"\\b(und|and|och) (dir|deiner|dich|bei dir|selbst|you|yourself|du|dig|själv)$"_s),
        Regex(u"^(danke|vielen dank|dankeschön|thanks|thank you|tack|tusen tack)\\b"_s),
        Regex(u"\\bsmall ?talk\\b|\\bplaudern\\b|\\bquatschen\\b|\\bchatten\\b|\\bjust chat\\b|\\bsnacka\\b|\\bprata lite\\b"_s),
        Regex(u"^(tschüss|bis bald|bis später|bis morgen|gute nacht|schlaf gut|bye|goodbye|good night|see you|hej då|god natt|vi ses)\\b"_s),
    };
    return patterns;
}

// Open at its end, so it would also match "okay dann such mir ein hotel"; the limit of three words
// in isSmallTalk keeps such requests out.
const Regex& shortMoodPattern() {
    static const Regex pattern(
        u"^(sehr |ganz |echt |richtig |auch |nicht so |not |really |very |mycket |riktigt |inte så )?(gut|super|prima|toll|schön|okay|ok|schlecht|geht so|bad|good|great|fine|cool|nice|bra|fint|kanon|dåligt)\\b"_s);
    return pattern;
}

struct ContactQuestion {
    Regex pattern;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the name
    // as their argument.
    QString (*question)(const QString& name);
};

// The first row that matches wins, so order matters. "mailadresse" also contains "adresse" and
// must meet the mail row before the address row; the catch-all words such as "alles" come last.
const std::vector<ContactQuestion>& contactQuestions() {
    static const std::vector<ContactQuestion> questions{
        {Regex(u"\\b(ruf\\w*|anrufen|call|ring)\\b"_s), [](const QString& n) { return u"Ruf "_s + n + u" an"_s; }},
        {Regex(u"geburtstag|birthday|födelsedag|wie alt|how old|hur gammal"_s),
         [](const QString& n) { return u"Wann hat "_s + n + u" Geburtstag?"_s; }},
        {Regex(u"e-?mail|mailadresse|mejl|e-post"_s),
         [](const QString& n) { return u"Wie ist die Mailadresse von "_s + n + u"?"_s; }},
        {Regex(u"adresse|anschrift|wohnt|address|live|adress|bor\\b"_s),
         [](const QString& n) { return u"Wie ist die Adresse von "_s + n + u"?"_s; }},
        {Regex(u"nummer|telefon|handy|mobil|number|phone|numret|nummer"_s),
         [](const QString& n) { return u"Wie ist die Nummer von "_s + n + u"?"_s; }},
        {Regex(u"kontakt|alles|everything|details|allt"_s), [](const QString& n) { return u"Kontaktdaten von "_s + n; }},
    };
    return questions;
}

const QString spacesAndTabs = u" \t"_s;
const QString endPunctuation = u" ?.!"_s;

}

// Trimming comes first so that the opener stands at the very start. It also takes the space after
// a lone "und", which then matches no opener.
bool isShortFollowUp(const QString& text) {
    const QString trimmed = TextFold::trimmed(MessageText::lowerCased(text), spacesAndTabs);
    if (MessageText::spaceWordCount(trimmed) > 6)
        return false;
    return MessageText::startsWithAny(trimmed, followUpOpeners());
}

// Takes the opener off and keeps the topic's own capitals: "Und über Wale?" gives "Wale". Text
// without an opener comes back merely trimmed.
QString followUpTopic(const QString& text) {
    static const Regex prefix(u"(?i)^\\s*(und\\s+)?(über|zu|zum|zur|about|on|and|om|och|kring)\\s+"_s);
    return TextFold::trimmed(prefix.replaceFirst(text, QString()), endPunctuation);
}

// A pronoun or a leading "und" has to point back to the contact, else a question that stands on
// its own would be turned into one about them. With the name Anna, "Und ihre Nummer?" passes the
// rows for calls, birthday, mail and address and becomes "Wie ist die Nummer von Anna?".
std::optional<QString> contactFollowUp(const QString& text, const QString& name) {
    static const Regex reference(
        u"\\b(ihre?|seine?|sie|ihn|ihm|ihr|her|his|him|their|them|hennes|hans|henne|honom|deras|dessen|deren)\\b|^\\s*(und|and|och)\\b"_s);
    const QString lower = MessageText::lowerCased(text);
    if (MessageText::spaceWordCount(lower) > 8 || !reference.matches(lower))
        return std::nullopt;
    for (const ContactQuestion& candidate : contactQuestions()) {
        if (candidate.pattern.matches(lower))
            return candidate.question(name);
    }
    return std::nullopt;
}

QString healthWord(const HealthTool::Metric& metric) {
    using Case = HealthTool::Metric::Case;
    switch (metric.which) {
    case Case::catalog: return HealthTool::word(metric.id);
    case Case::steps: return u"Schritte"_s;
    case Case::distance: return u"Wie weit gelaufen"_s;
    case Case::energy: return u"Kalorien"_s;
    case Case::sleep: return u"Schlaf"_s;
    case Case::heart: return u"Puls"_s;
    case Case::vitals: return u"Vitalwerte"_s;
    case Case::workouts: return u"Trainings"_s;
    case Case::overview: return u"Gesundheitsübersicht"_s;
    }
    // A case not listed above gives an empty string.
    return {};
}

// Strips the lead-in and accepts the rest only if all of it is a time: "Und am Montag?" becomes
// "am montag", while "Und morgen in Graz?" leaves "morgen in graz" and gives nothing. The lead-in
// is optional, so a bare "Morgen?" counts too.
std::optional<QString> followUpRest(const QString& text) {
    static const Regex leadIn(
        u"^(und|and|och|aber|but)\\s+(was ist mit|wie ist es mit|wie sieht es aus|what about|how about|hur är det med|vad sägs om)?\\s*|^(was ist mit|wie ist es mit|what about|how about|hur är det med)\\s+"_s);
    static const Regex timeExpression(
        u"^((am|on|på|für|for|i|in|nächste|nächsten|kommende|next|nästa|diese|this|denna|letzte|last|förra|das|the|den|im|zum)\\s+)*(heute|morgen|übermorgen|gestern|wochenende|woche|monat|montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag|today|tomorrow|yesterday|weekend|week|month|monday|tuesday|wednesday|thursday|friday|saturday|sunday|idag|imorgon|morgon|övermorgon|igår|helgen|veckan|vecka|månaden|måndag|tisdag|onsdag|torsdag|fredag|lördag|söndag|nachmittag|abend|vormittag|afternoon|evening|morning|eftermiddag|kväll)(\\s+(nachmittag|abend|vormittag|früh|afternoon|evening|morning|eftermiddag|kväll))?$"_s);
    const QString lower = MessageText::lowerCased(TextFold::trimmed(text, endPunctuation));
    // Counted with the lead-in still there: "und was ist mit morgen" just fits with five words.
    if (MessageText::spaceWordCount(lower) > 5)
        return std::nullopt;
    const QString rest = TextFold::trimmed(leadIn.replaceAll(lower, QString()), spacesAndTabs);
    if (!timeExpression.matches(rest))
        return std::nullopt;
    return rest;
}

// Reads the text in its own case, because capitals are what mark the place: "Und in Bad Homburg?"
// gives "Bad Homburg", "Und in der Stadt?" nothing. Case is ignored for the conjunction and the
// preposition alone, and a place has at most three words.
std::optional<QString> followUpPlace(const QString& text) {
    static const Regex placeFollowUp(
        u"^(?i:und|and|och|aber|but)\\s++(?i:in|i|für|for|at|på)\\s++"
        "(\\p{Lu}[\\p{L}'’.-]*+(?:\\s++\\p{Lu}[\\p{L}'’.-]*+){0,2})$"_s);
    const std::optional<RegexMatch> found = placeFollowUp.firstMatch(TextFold::trimmed(text, endPunctuation));
    if (!found)
        return std::nullopt;
    return found->group(1);
}

bool isTextTask(const QString& text) {
    static const Regex command(
        u"^\\s*(bitte\\s+)?(fasse|zusammenfass|übersetz|stichw|formulier|korrigier|kürze|summar|translate|rewrite|keywords|proofread|shorten|sammanfatta|översätt|nyckelord|formulera|korrigera|förkorta)"_s);
    // The command and its colon must both stand in the first 80 graphemes, so a colon deep in a
    // long text does not count and the rest is never matched. "Übersetze: Guten Morgen" is a text
    // task, "Übersetze den Brief" is not.
    const QString head = MessageText::lowerCased(Graphemes::prefix(text, 80));
    return head.contains(u':') && command.matches(head);
}

bool isSmallTalk(const QString& text) {
    if (!MessageText::fitsARequest(text))
        return false;
    QString normalised = TextFold::trimmed(MessageText::lowerCased(text), u" .!?,;:)(\n"_s);
    // Phones type a curly apostrophe, while the patterns know only the straight one, as in
    // "geht's".
    normalised.replace(QChar(0x2019), u'\'');
    const qsizetype letterWords = MessageText::letterWords(normalised).size();
    // A greeting may open a real request, so a match counts only up to nine words. Text without a
    // letter word, such as "123", is no small talk.
    if (letterWords == 0 || letterWords > 9)
        return false;
    for (const Regex& pattern : smallTalkPatterns()) {
        if (pattern.matches(normalised))
            return true;
    }
    return letterWords <= 3 && shortMoodPattern().matches(normalised);
}

bool isConfirmation(const QString& text) {
    if (!MessageText::fitsARequest(text))
        return false;
    const QString trimmed = TextFold::trimmed(MessageText::lowerCased(text), u" .!?"_s);
    if (MessageText::spaceWordCount(trimmed) > 5)
        return false;
    const QStringList words =
        MessageText::wordsOf(trimmed, [](char32_t c) { return MessageText::isLetter(c) || c == U'\''; });
    // Without this check a message with no words would pass the loop below unchallenged and count
    // as a yes.
    if (words.isEmpty())
        return false;
    for (const QString& word : words) {
        if (!confirmationWords().contains(word))
            return false;
    }
    return true;
}

}
