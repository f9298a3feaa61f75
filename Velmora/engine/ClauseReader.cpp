#include "engine/ClauseReader.h"

#include "engine/GivenNames.h"
#include "engine/InvisibleRuns.h"
#include "engine/KnownPeople.h"
#include "engine/Lang.h"
#include "engine/PoliteRequests.h"
#include "engine/RequestReading.h"
#include "engine/RequestWords.h"
#include "platform/text/Regex.h"
#include "platform/text/Sentences.h"

#include <QSet>
#include <array>
#include <atomic>
#include <functional>
#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace ClauseReader {

namespace {

// Longer than this, or on several lines, a message is no single request to rephrase.
constexpr qsizetype longestCommand = 300;
// How much of a clause is read for its mood.
constexpr qsizetype longestClause = 1000;

// Whether one of the rows (one per language) matches.
template <std::size_t N>
bool anyMatches(const std::array<Regex, N>& rows, const QString& text) {
    return std::any_of(rows.begin(), rows.end(), [&](const Regex& row) { return row.matches(text); });
}
// How far a clause is read for a refusal: a negation further on belongs to its details.
constexpr qsizetype refusalReach = 200;

// A way to open a clause, and the mood it gives. What follows a request's or a wish's frame
// is the step asked for; `fixed` is the command a frame asks for by itself ("Ich hätte gern
// eine Erinnerung …" → "Erinnere mich …").
struct Frame {
    Lang lang;
    Mood mood;
    Regex opening;
    QString fixed;
};

Frame row(Lang lang, Mood mood, const QString& opening, const QString& fixed = {}) {
    return Frame{lang, mood, Regex(u"(?i)^(?:"_s + opening + u")"_s), fixed};
}

// Read from the top: the first frame that opens a clause decides its mood.
const std::vector<Frame>& frames() {
    static const std::vector<Frame> table{
        // German
        row(Lang::de, Mood::wish,
            u"ich\\s++(?:möchte|will|wollte|hätte\\s++gerne?|würde\\s++gerne?|wünsche\\s++mir)\\s*+,?\\s*+dass\\s++du\\s++"_s),
        row(Lang::de, Mood::wish,
            u"(?:ich\\s++)?(?:bitte|bat)\\s++dich\\s*+,?\\s*+(?:darum\\s*+,?\\s*+)?(?:dass\\s++du\\s++)?"_s),
        row(Lang::de, Mood::wish,
            u"ich\\s++(?:wollte|möchte|würde|muss)\\s++dich\\s++(?:bitten|fragen)\\s*+,?\\s*+(?:ob\\s++du\\s++)?"_s),
        row(Lang::de, Mood::request,
            u"(?:kann|könnte|darf|dürfte)\\s++ich\\s++dich\\s++(?:bitten|fragen)\\s*+,?\\s*+(?:ob\\s++du\\s++)?"_s),
        row(Lang::de, Mood::request, u"wärst\\s++du\\s++so\\s++(?:gut|lieb|nett|freundlich)\\s*+(?:,\\s*+|und\\s++)"_s),
        row(Lang::de, Mood::wish,
            u"sei\\s++(?:doch\\s++|bitte\\s++)?so\\s++(?:gut|lieb|nett)\\s*+,?\\s*+(?:und\\s++)?"_s),
        row(Lang::de, Mood::request,
            u"(?:kannst|könntest|würdest|willst|magst)\\s++du\\s++(?:(?:bitte|mal|vielleicht|doch)\\s++)*+so\\s++"
            "(?:gut|lieb|nett|freundlich)\\s++sein\\s*+(?:,\\s*+(?:und\\s++)?|und\\s++)"_s),
        row(Lang::de, Mood::wish,
            u"es\\s++wäre\\s++(?:nett|toll|super|schön|lieb|gut|klasse|prima)\\s*+,?\\s*+wenn\\s++du\\s++"_s),
        row(Lang::de, Mood::request,
            u"(?:kannst|könntest|würdest|willst|magst)\\s++du\\s++(?:(?:bitte|mal|vielleicht|eventuell|eben|kurz|noch|doch|"
            "nicht\\s++(?:mal|einfach|eben|kurz))\\s++)*+"_s),
        row(Lang::de, Mood::wish, u"du\\s++(?:musst|sollst|solltest|brauchst)\\s++"_s),
        row(Lang::de, Mood::command,
            u"(?:vergiss|vergesst)\\s++(?:bitte\\s++)?nicht\\s*+,?\\s*+|nicht\\s++vergessen\\s*+[,:]?\\s*+"_s),
        row(Lang::de, Mood::wish,
            u"(?:ich|wir)\\s++(?:brauche|brauchen|möchte|möchten|hätte\\s++gerne?|hätten\\s++gerne?|will|wollen)\\s++"
            "(?:noch\\s++)?eine\\s++erinnerung\\b\\s*+"_s,
            u"Erinnere mich"_s),
        row(Lang::de, Mood::wish,
            u"(?:ich|wir)\\s++(?:möchte|möchten|will|wollen|würde\\s++gerne?|würden\\s++gerne?|hätte\\s++gerne?)\\s++"
            "(?!(?:wissen|dass|gerne?)\\b)"_s),
        row(Lang::de, Mood::statement, u"(?:ich|wir)\\s++(?:muss|müssen|sollte|sollten|soll|sollen)\\b"_s),
        row(Lang::de, Mood::question,
            u"(?:hab|habe|hast|hat|haben|habt|hatte|hattest|hatten|bin|bist|ist|sind|war|warst|waren)\\s++"
            "(?:ich|du|wir|ihr|er|sie|es|man)\\b"_s),
        // English
        row(Lang::en, Mood::wish,
            u"i(?:['’]d|\\s++would)\\s++(?:like|love)\\s++(?:for\\s++)?you\\s++to\\s++|i\\s++(?:want|need)\\s++you\\s++to\\s++|"
            "i(?:['’]d|\\s++would)?\\s++(?:ask|beg)\\s++you\\s++to\\s++"_s),
        row(Lang::en, Mood::wish,
            u"i(?:['’]d|\\s++would)\\s++(?:appreciate\\s++it|be\\s++(?:grateful|glad|happy))\\s++if\\s++you\\s++"
            "(?:could|would|can)\\s++"_s),
        row(Lang::en, Mood::wish,
            u"i(?:\\s++was|\\s++am|['’]m)\\s++(?:wondering\\s++(?:if|whether)|hoping(?:\\s++(?:that|if))?)\\s++you\\s++"
            "(?:could|would|can|might)\\s++"_s),
        row(Lang::en, Mood::wish,
            u"it\\s++would\\s++be\\s++(?:great|nice|good|helpful|lovely|awesome|kind)\\s++if\\s++you\\s++(?:could|would)\\s++"_s),
        row(Lang::en, Mood::request,
            u"(?:would|could|will)\\s++(?:you|u)\\s++(?:please\\s++)?be\\s++so\\s++(?:kind|good|nice)\\s++"
            "(?:(?:as\\s++)?to|and)\\s++"_s),
        row(Lang::en, Mood::wish, u"be\\s++so\\s++(?:kind|good)\\s++(?:as\\s++to|and)\\s++"_s),
        row(Lang::en, Mood::request,
            u"(?:can|could|would|will)\\s++(?:you|u)\\s++(?:(?:please|kindly|just|also|actually)\\s++)*+(?!not\\b)"_s),
        row(Lang::en, Mood::command, u"(?:don['’]?t|do\\s++not|never)\\s++forget\\s++to\\s++"_s),
        row(Lang::en, Mood::wish, u"you\\s++(?:must|have\\s++to|need\\s++to|should)\\s++"_s),
        row(Lang::en, Mood::wish,
            u"(?:i|we)(?:['’]d|\\s++would)?\\s++(?:like|want|need)\\s++(?:a|another)\\s++reminder\\b\\s*+"_s,
            u"Remind me"_s),
        row(Lang::en, Mood::wish,
            u"(?:i|we)(?:['’]d|\\s++would)?\\s++(?:like|want|love|wanna)\\s++(?:to\\s++)?(?=\\p{L})"
            "(?!(?:know|understand|learn|ask|see\\s++(?:if|whether)|be|have|go)\\b)"_s),
        row(Lang::en, Mood::statement,
            u"(?:i|we)\\s++(?:need|have|must|should|ought|gotta|got)\\s++(?:to\\s++)?(?=\\p{L})"
            "(?!(?:a|an|another|the|some|my|you)\\b)"_s),
        row(Lang::en, Mood::question, u"(?:did|have|has|had)\\s++(?:i|you|we|he|she|they)\\b"_s),
        row(Lang::en, Mood::question,
            u"(?:do|does|is|are|was|were|am|can|could|would|will|shall|should|may|might|must)\\s++"
            "(?:i|we|he|she|it|they|there)\\b|(?:do|does|is|are|was|were)\\s++you\\b"_s),
        // Swedish
        row(Lang::sv, Mood::wish, u"(?:jag\\s++)?(?:vill|skulle\\s++vilja|önskar)\\s++att\\s++du\\s++"_s),
        row(Lang::sv, Mood::wish, u"jag\\s++ber\\s++dig\\s++(?:att\\s++)?"_s),
        row(Lang::sv, Mood::wish, u"var\\s++(?:snäll|vänlig)\\s++(?:och\\s++)?"_s),
        row(Lang::sv, Mood::request,
            u"(?:kan|kunde|skulle|vill)\\s++du\\s++(?:(?:snälla|vänligen)\\s++)*+(?:kunna\\s++)?vara\\s++(?:så\\s++)?"
            "(?:snäll|vänlig|gullig|rar)\\s++(?:och|att)\\s++"_s),
        row(Lang::sv, Mood::request,
            u"(?:kan|kunde|skulle|vill)\\s++du\\s++(?:(?:snälla|vänligen|bara|också|inte)\\s++)*+(?:kunna\\s++)?"_s),
        row(Lang::sv, Mood::request, u"vore\\s++det\\s++(?:snällt|bra|fint)\\s++om\\s++du\\s++(?:kunde\\s++)?"_s),
        row(Lang::sv, Mood::command, u"glöm\\s++inte\\s++(?:att\\s++)?"_s),
        row(Lang::sv, Mood::wish, u"du\\s++(?:måste|ska|får)\\s++"_s),
        row(Lang::sv, Mood::wish,
            u"(?:jag|vi)\\s++(?:vill\\s++ha|behöver|skulle\\s++vilja\\s++ha)\\s++en\\s++påminnelse\\b\\s*+"_s,
            u"Påminn mig"_s),
        row(Lang::sv, Mood::wish, u"(?:jag|vi)\\s++(?:vill|skulle\\s++vilja)\\s++(?!(?:veta|att|ha)\\b)"_s),
        row(Lang::sv, Mood::statement,
            u"(?:jag|vi)\\s++(?:måste|behöver|borde|ska)\\s++(?!(?:en|ett|någon|något)\\b)"_s),
        row(Lang::sv, Mood::question, u"(?:har|hade)\\s++(?:jag|du|vi|ni|han|hon|det|man)\\b"_s),
        // A question word opens a question in every language.
        row(Lang::de, Mood::question,
            u"(?:was|wann|wo|wer|wen|wem|warum|wieso|weshalb|wie|welche\\w*|woher|wohin|what|what['’]s|when|where|who|"
            "whom|whose|why|how|which|vad|när|var|vem|varför|hur|vilk\\w*)\\b"_s),
    };
    return table;
}

// The rows of a message's language, or of all three where it cannot be told.
const Regex& ofLanguage(const std::array<Regex, 4>& rows, std::optional<Lang> language) {
    return language ? rows.at(size_t(language->index())) : rows.back();
}

// The rows of German, English and Swedish, then of all three: "Men" leads in a Swedish clause
// and is a noun in an English one.
std::array<Regex, 4> perLanguage(const std::array<QString, 3>& alternatives,
                                 const std::function<QString(const QString&)>& pattern) {
    const QString all = alternatives.at(0) + u'|' + alternatives.at(1) + u'|' + alternatives.at(2);
    return {Regex(pattern(alternatives.at(0))), Regex(pattern(alternatives.at(1))), Regex(pattern(alternatives.at(2))),
            Regex(pattern(all))};
}

// Words before a clause's own opening: "Bitte", "Ok,", "Und dann", "Please". The loanwords
// ("please", "ok", "hi") lead in whatever the language.
const Regex& fillers(std::optional<Lang> language) {
    // "P.S.", "PS:", "PPS" before the user's own afterthought.
    const auto pattern = [](const QString& words) {
        return u"(?i)^(?:[\\s,!:–-]*+(?:(?:"_s + words + u")\\b|(?:p\\.?\\s?){1,2}s\\b\\.?))*+[\\s,!:–-]*+"_s;
    };
    static const std::array<Regex, 4> rows = perLanguage(
        {u"bitte|please|pls|plz|ok(?:ay)?|also|so|und|dann|aber|hey|hi|hallo|jetzt|ach|oh|ja|nein|"
         // Only before a mark: "Nee, …", "Wait: …".
         "(?:nee|ne|doch|jo|warte)(?=\\s*+[,:!–-])"_s,
         u"please|pls|plz|ok(?:ay)?|also|so|and|then|but|hey|hi|now|oh|yes|actually|(?:no|nah|wait)(?=\\s*+[,:!–-])"_s,
         u"snälla|please|pls|plz|ok(?:ay)?|och|sen|sedan|men|hey|hi|hej|nu|oh|ja|(?:nej|jo|vänta|förresten)(?=\\s*+[,:!–-])"_s},
        pattern);
    return ofLanguage(rows, language);
}

// "…, ruf Anna an", "…, kannst du mich um 9 erinnern?", "Nicht Bob – ruf Oma an", "Nicht
// morgen, sondern übermorgen: erinnere mich …": a comma, a dash or a colon before a command or
// a polite request starts a new clause; before "dass", a name or a time it goes on.
bool startsClause(const QString& text, qsizetype from, std::optional<Lang> language) {
    const auto pattern = [](const QString& words) {
        return u"(?i)^\\s*+(?:(?:"_s + words + u")\\s++)*+(\\p{L}[\\p{L}:\\-]*+)(?:\\s++(\\p{L}++))?"_s;
    };
    static const std::array<Regex, 4> openings = perLanguage(
        {u"und|dann|bitte|please|aber|also|so|jetzt"_s, u"and|then|please|but|also|so|now"_s,
         u"och|sen|sedan|snälla|please|men|nu"_s},
        pattern);
    static const QSet<QString> politeVerbs{u"kannst"_s, u"könntest"_s, u"würdest"_s, u"can"_s, u"could"_s,
                                           u"would"_s,  u"will"_s,     u"kan"_s,     u"kunde"_s, u"skulle"_s};
    const std::optional<RegexMatch> match = ofLanguage(openings, language).firstMatch(text.mid(from, 80));
    if (!match)
        return false;
    const QString first = match->group(1).toLower();
    const QString second = match->group(2).toLower();
    return PoliteRequests::isStepImperative(first) ||
           (politeVerbs.contains(first) && (second == u"du" || second == u"you" || second == u"u"));
}

// Where a clause may end before a new one: a comma, a colon, or a dash between spaces.
bool joinsClauses(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c == u',' || c == u':')
        return true;
    const bool dash = c == u'–' || c == u'—' || c == u'-';
    return dash && i > 0 && text.at(i - 1).isSpace() && i + 1 < text.size() && text.at(i + 1).isSpace();
}

struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    bool asked = false;  // ended by a question mark
};

// "Hake Anna anrufen! ab": a title's own mark before the verb's particle ends no sentence.
bool onlyAParticleFollows(const QString& text, qsizetype i) {
    static const Regex particle(u"^\\s++(?:ab|an|ein|aus|auf|zu)\\s*+[.!]?\\s*+$"_s);
    constexpr qsizetype longestTail = 12;
    return text.size() - i <= longestTail && particle.matches(text.mid(i + 1));
}

// Where the request's sentences end ("Dr. Müller", "am 19. Sept." and "at 7 p.m. to" end
// none); a semicolon or an ellipsis closes a clause as a full stop does.
QSet<qsizetype> sentenceEnds(const QString& request, std::optional<Lang> language) {
    const Sentences::Cues cues{language ? language->rawValue() : QString(),
                               [](const QString& opening) { return ClauseReader::opensWithCommand(opening); }};
    const QList<qsizetype> ends = Sentences::ends(request, cues);
    QSet<qsizetype> found(ends.begin(), ends.end());
    // The last sentence's own mark: "… an den Zahnarzt?" is asked.
    qsizetype last = request.size() - 1;
    while (last >= 0 && request.at(last).isSpace())
        --last;
    if (last >= 0 && u".!?"_s.contains(request.at(last)))
        found.insert(last);
    for (qsizetype i = 0; i < request.size(); ++i) {
        const QChar c = request.at(i);
        if (c == u';' || c == u'…' || c == u'\n')
            found.insert(i);
        else if ((c == u'!' || c == u'?') && onlyAParticleFollows(request, i))
            found.remove(i);
    }
    return found;
}

QList<Span> spansOf(const QString& request, std::optional<Lang> language) {
    const QSet<qsizetype> ends = sentenceEnds(request, language);
    QList<Span> spans;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= request.size(); ++i) {
        const bool end = i == request.size() || ends.contains(i);
        const bool comma = !end && joinsClauses(request, i) && startsClause(request, i + 1, language);
        const bool runOn = !end && !comma && opensRunOnCommand(request, i);
        if (!end && !comma && !runOn)
            continue;
        spans.append(Span{start, i, i < request.size() && request.at(i) == u'?'});
        start = i + 1;
    }
    return spans;
}

bool hasWords(QStringView text) {
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// "Erinnere mich daran, was …", "Remind me what …", "Påminn mig om vad …".
bool remindsOfSomething(const QString& clause) {
    static const Regex questionAfterReminder(
        u"(?i)\\b(?:erinner\\w*|daran)\\s*+,?\\s*+(?:was|wer|wie|wo|wann|welche\\w*|warum|ob)\\b|"
        "\\bremind\\w*\\s++(?:me|us)\\s*+,?\\s*+(?:of\\s++)?(?:what|who|where|when|why|how|which|whether)\\b|"
        "\\bpåminn\\w*\\s++(?:mig|oss)\\s++om\\s++(?:vad|vem|var|när|varför|hur|vilk\\w*)\\b"_s);
    return questionAfterReminder.matches(clause);
}

// A day or a time: "Remind me tomorrow what …" is a reminder, not a question.
bool namesTime(const QString& text) {
    static const Regex time(
        u"(?i)\\b(?:heute|morgen|übermorgen|montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag|wochenende|"
        "nächste\\w*|today|tomorrow|tonight|monday|tuesday|wednesday|thursday|friday|saturday|sunday|weekend|next|"
        "idag|imorgon|ikväll|måndag|tisdag|onsdag|torsdag|fredag|lördag|söndag|nästa|i\\s++(?:dag|morgon|kväll))\\b|"
        "\\b(?:um|at|kl\\.?|klockan)\\s*+\\d|\\b\\d{1,2}\\s*+(?:uhr|am|pm)\\b|\\b\\d{1,2}[:.]\\d{2}\\b|"
        "\\bin\\s++\\d++\\s++\\p{L}"_s);
    return time.matches(text);
}

// "Kannst du mich daran erinnern, was ein Kalenderjahr ist?", "Can you remind me what the
// capital of Australia is?": being reminded of a fact, with no day or time, asks for it.
bool asksAFact(const QString& clause) {
    return (remindsOfSomething(clause) && !namesTime(clause)) || ClauseReader::remindsOfPlans(clause);
}

// "Kannst du mir zeigen, wie man einen Termin einträgt?", "How do I add a reminder?", "how
// often to water the plants", "wie oft ich die Pflanzen gießen soll".
bool howTo(const QString& clause) {
    static const Regex pattern(
        u"(?i)\\bwie\\s++(?:kann|könnte|soll|sollte|muss|mache|trage|erstelle|lege|schreibe|setze|funktioniert)\\s++"
        "(?:ich|man)\\b|\\bwie\\s++man\\b|\\bhow\\s++(?:do|can|could|should|would)\\s++(?:i|you|one|we)\\b|\\bhow\\s++to\\b|"
        "\\bhur\\s++(?:gör|kan|ska|lägger|skriver)\\s++(?:jag|man)\\b|\\bhur\\s++man\\b|"
        "\\bhow\\s++(?:often|long|much|many)\\s++(?:to|should\\s++(?:i|we|one))\\b|"
        "\\bwie\\s++(?:oft|lange|viel)\\s++(?:man|ich)\\b[^.!?]{0,60}\\b(?:soll|sollte|muss)\\b|"
        "\\bhur\\s++(?:ofta|länge|mycket)\\s++(?:jag|man)\\s++(?:ska|bör|måste)\\b"_s);
    return pattern.matches(clause);
}

// "Would you call Anna if you were me?", "Würdest du so einen Brief schreiben?": advice.
bool asksHypothetically(const QString& clause) {
    static const Regex hypothetical(
        u"(?i)\\b(?:if\\s++you\\s++were|if\\s++i\\s++were\\s++you|in\\s++my\\s++(?:place|shoes|position)|"
        "an\\s++meiner\\s++stelle|in\\s++meiner\\s++(?:lage|situation)|wenn\\s++du\\s++ich\\s++wärst|wärst\\s++du\\s++ich|"
        "om\\s++du\\s++(?:var|vore)\\s++jag|i\\s++mitt\\s++ställe|i\\s++min\\s++situation|"
        // "so einen (netten) Brief" compares; "so eine nette SMS, dass …" only stresses the
        // adjective of what it then says.
        "so\\s++(?:(?:einen|eine|ein)"
        "(?!\\s++(?-i:\\p{Ll}+(?:e|en|er|es))\\s++\\p{L}[^.!?\\n]{0,120}?[,:]\\s*+(?:dass|daß)\\b)|"
        "was)|"
        "solch\\w*|sowas|so\\s++etwas|such\\s++an?|something\\s++like\\s++(?:that|this)|en\\s++sådan|ett\\s++sådant|"
        "något\\s++sådant|sådana)\\b"_s);
    return hypothetical.matches(clause);
}

// "Kannst du auch Tabellen erstellen?", "Can you remember things from one chat to the next?",
// "Kan du skapa tabeller?": what is asked about is the assistant's ability, not a step. The
// user's own things are a step's: "Kannst du meine Mails zusammenfassen?".
bool asksAbility(const QString& rest) {
    static const Regex marker(
        u"(?i)\\b(?:überhaupt|eigentlich|grundsätzlich|generell|at\\s++all|in\\s++general|actually|ever|"
        "överhuvudtaget|egentligen)\\b"_s);
    static const Regex generic(
        u"(?i)^(?:(?:auch|also|too|even|sogar|mal|bitte|please|också|även|dir|mir|uns|me|us|mig|oss)\\s++)*+"
        "(?:(?!(?:dir|mir|uns|me|us|mig|oss|mein\\w*|unser\\w*|my|our|min|mitt|mina|vår\\w*)\\b)\\p{L}++(?:\\s++ihåg)?\\s++)?"
        "(?:dinge|sachen|things|stuff|saker|grejer|tabellen|tables|tabeller|bilder|pictures|images|briefe|letters|brev|"
        "dokumente|documents|pdfs|termine|appointments|events|erinnerungen|reminders|påminnelser|aufgaben|tasks|"
        "uppgifter|nachrichten|messages|meddelanden|mails|e-mails|emails|mejl|fotos|photos|listen|lists|listor|"
        "anything|everything|something|irgendwas|etwas|alles|allt|något)\\b"_s);
    // "Can you text while driving?", "… send a text message from a laptop?", "Kan du ringa från en
    // låst telefon?": a call or a message to no one, only a way or a place, asks whether it can be
    // done. "Can you call Bob while I'm driving?" names whom.
    static const Regex toNoOne(
        u"(?i)^(?:(?:also|too|even|auch|sogar|också|även)\\s++)*+(?:call|phone|ring|text|message|sms|ringa|sms:a|"
        "messa|(?:send|schicken|senden|skicka)\\s++(?:a|an|eine?|ett|en)\\s++(?:\\p{L}++\\s++)?"
        "(?:message|text|sms|e-?mail|nachricht|meddelande|sms)|(?:eine?\\s++)?(?:sms|nachricht|e-?mail)\\s++"
        "(?:schicken|senden|schreiben))\\s++(?:while|from|during|without|with|on|in|at|through|via|legally|"
        "während|von|ohne|beim|mit|im|über|medan|från|utan|under|med|på|i|via)\\b|"
        // "Kannst du eine SMS von einem Tablet schicken?": no one to send it to, only a way.
        "^(?:eine?\\s++)?(?:sms|nachricht|e-?mail|whatsapp)\\s++(?:von|vom|aus|über|mit|ohne|während|beim)\\b"_s);
    static const Regex lawful(u"(?i)\\b(?:legally|lawfully|legal|legalt|lagligt|erlaubt|allowed|tillåtet)\\b"_s);
    return marker.matches(rest) || generic.matches(rest) || toNoOne.matches(rest) || lawful.matches(rest);
}

// A negation of the step itself, read up to the clause's first comma and before any
// subordinate clause: "Setz Brot nicht auf die Liste", "Don't call Mom", "Påminn mig inte",
// "Bitte keine Erinnerung", "No need to remind me". A name is no negation ("Ruf Inga an", "den
// Not-Aus-Test"). Not one of what is asked ("Remind me not
// to eat sugar", "… att inte äta"), a correction ("…, nicht Sahne") or "Vergiss nicht". After
// a frame the zu-infinitive is the step itself: "Du brauchst mich nicht zu erinnern" refuses.
// Negations count in the message's own language, where it can be told: "Remind me to buy
// nicht alkoholische Getränke", "Erinnere mich an das Buch Never Let Me Go" refuse nothing.
const Regex& negationIn(std::optional<Lang> language) {
    static const QString german = u"nicht|nie|niemals|kein\\w*"_s;
    static const QString english =
        u"don['’]?t|dont|do\\s++not|does\\s++not|doesn['’]?t|never|not|"
        "no\\s++(?:need|longer|more|reminders?|events?|appointments?|calls?|messages?|texts?|e-?mails?|mails?)"_s;
    // "Inga" is a name as well as a word: a capitalised one counts at the clause's start only.
    static const QString swedish = u"(?-i:inte|icke|aldrig|ingen|inget|inga)|^(?-i:Inte|Aldrig|Ingen|Inget|Inga)"_s;
    const auto words = [](const QString& alternatives) {
        return Regex(u"(?i)\\b(?:"_s + alternatives + u")\\b(?![-‐])"_s);
    };
    static const std::array<Regex, 4> negations{words(german), words(english), words(swedish),
                                                words(german + u'|' + english + u'|' + swedish)};
    return language ? negations.at(size_t(language->index())) : negations.back();
}

bool refuses(const QString& stretch, bool framed, std::optional<Lang> language) {
    static const Regex subordinate(
        u"(?i)\\b(?:dass|daß|that|att|ob|whether|if|unless|weil|because|eftersom|wenn|when|när|falls|damit|sofern)\\b"_s);
    static const Regex notARefusal(
        u"(?i)\\b(?:vergiss|vergesst)\\s++(?:bitte\\s++)?nicht\\b|\\bnicht\\s++vergessen\\b|"
        "\\b(?:don['’]?t|do\\s++not|never)\\s++forget\\b|\\bglöm\\s++inte\\b|\\b(?:nicht|not|inte)\\s++(?:nur|only|bara)\\b|"
        "\\b(?:oder|or|eller|warum|wieso|why|varför|und|and|och|aber|but|men)\\s++(?:nicht|not|inte)\\b|\\bnicht\\s++wahr\\b|"
        "\\b(?:not|never)\\s++to\\b|\\bto\\s++(?:not|never)\\b"_s);
    // "Erinnere mich daran keine Süßigkeiten zu essen": the negation of what to be reminded of.
    static const Regex ofTheInfinitive(
        u"(?i)\\b(?:nicht|kein\\w*)\\b[^,]*\\bzu\\s++\\p{L}++\\s*+$|\\b(?:nicht|kein\\w*)\\b[^,]*\\b\\p{L}+zu\\p{L}+en\\s*+$"_s);
    // "Ruf nicht Bob an, sondern Anna", "Sätt inte grädde utan mjölk …": a correction asks.
    static const Regex correction(u"(?i)\\b(?:nicht|inte)\\b[^.!?;:]{0,80}\\b(?:sondern|utan)\\b"_s);
    QString head = stretch.left(refusalReach);
    if (correction.matches(head))
        return false;
    if (const qsizetype comma = head.indexOf(u','); comma >= 0)
        head.truncate(comma);
    if (const std::optional<RegexMatch> clause = subordinate.firstMatch(head))
        head.truncate(clause->start);
    const QString refused = notARefusal.replaceAll(head, u" "_s);
    return negationIn(language).matches(framed ? refused : ofTheInfinitive.replaceAll(refused, u" "_s));
}

// Trailing question marks, emoji and "pls" belong to no command: "… erinnern 🙏", "… schreiben pls".
QString withoutTrailer(const QString& text) {
    static const Regex filler(u"(?i)\\s++(?:pls|plz|bitte|please|danke|thanks|thx|tack|snälla)$"_s);
    QString trimmed = text;
    while (true) {
        qsizetype end = trimmed.size();
        while (end > 0 && !trimmed.at(end - 1).isLetterOrNumber() && !u"\"'“”»«)]"_s.contains(trimmed.at(end - 1)))
            --end;
        trimmed.truncate(end);
        const QString shorter = filler.replaceFirst(trimmed, QString());
        if (shorter == trimmed)
            return trimmed;
        trimmed = shorter;
    }
}

// "Call Bob was on my list for weeks", "Text Alice was the last thing I did", "Call the dentist
// is done": a step's words are the subject of a sentence, not a command. A Swedish "var" is
// also "every" ("Ring mamma var tredje dag"), so it is no verb here.
bool namesAStep(const QString& body) {
    static const QString object =
        u"(?:(?-i:\\p{Lu}\\p{Ll}++)(?:\\s++(?-i:\\p{Lu}\\p{Ll}++))?|(?:the|my|your|die|das|der|dem|den|min|mitt)\\s++\\p{L}++|"
        "\\p{L}++)"_s;
    static const std::array<Regex, 3> subject{
        Regex(u"(?i)^\\p{L}++\\s++"_s + object + u"(?:\\s++(?:an|ab|ein|auf))?\\s++(?:war|ist|stand|steht|wäre)\\b"_s),
        Regex(u"(?i)^\\p{L}++\\s++"_s + object + u"\\s++(?:was|is|were|are|has\\s++been|had\\s++been|stays|stayed)\\b"_s),
        Regex(u"(?i)^\\p{L}++\\s++"_s + object + u"\\s++(?:är|blev|stod|står|har\\s++varit)\\b"_s),
    };
    return anyMatches(subject, body);
}

// A clause that opens with what a step is asked in: "Ruf Oma an", "🙏 erinnere mich …",
// "Tomorrow at 9 remind me …", "Read my latest email", "Fasse meine Mails zusammen", or with
// what it makes: "Neue Aufgabe: …", "New meeting: …", "SMS an Anna: …", "Sms till Anna att …".
bool opensWithImperative(const QString& body, std::optional<Lang> language) {
    static const QSet<QString> asking{u"lies"_s,      u"read"_s,    u"läs"_s,     u"fasse"_s,   u"list"_s,
                                      u"liste"_s,     u"lista"_s,   u"markiere"_s, u"markier"_s, u"markera"_s,
                                      u"antworte"_s,  u"antwort"_s, u"reply"_s,   u"svara"_s,   u"notera"_s,
                                      u"see"_s,       u"erledige"_s, u"erledig"_s,  u"complete"_s, u"tick"_s,
                                      u"starte"_s,    u"start"_s,   u"run"_s,     u"starta"_s,  u"kör"_s,
                                      u"summiere"_s,  u"rechne"_s,  u"berechne"_s, u"sum"_s,    u"calculate"_s, u"führe"_s, u"führ"_s, u"execute"_s,
                                      u"summera"_s,   u"räkna"_s,   u"bau"_s,     u"baue"_s,    u"build"_s};
    static const Regex when(
        u"(?i)^[^\\p{L}\\d]*+(?:(?:heute|morgen|übermorgen|today|tomorrow|tonight|idag|imorgon|ikväll|i\\s++morgon|"
        "i\\s++kväll|am|on|um|at|kl\\.?|klockan|på|nächste\\w*|next|this|abends|morgens|früh|\\p{L}+tag|\\p{L}+day|"
        "\\p{L}+dag|\\d{1,2}(?:[:.]\\d\\d)?(?:\\s*+(?:uhr|am|pm))?)\\b[\\s,]*+)*+"_s);
    static const Regex made(
        u"(?i)^(?:(?:neue[rns]?|new|ny|nytt|nya)\\s++(?:aufgabe|todo|to-do|task|termin|meeting|event|appointment|uppgift|möte|"
        "erinnerung|reminder|påminnelse|notiz|note)\\b|(?:aufgabe|todo|to-do|task|termin|sms|nachricht|message|text|"
        "erinnerung|reminder|påminnelse|kalender|calendar|notiz|note|mail|e-mail|email|mejl|uppgift|möte)\\b[^:.!?]{0,40}:|"
        // "Sms till Anna att jag kommer senare": the person, then what to write.
        "sms\\s++(?:till|an|to)\\s++[^\\s:.!?]++(?:\\s++[^\\s:.!?]++){0,2}?\\s++(?:att|dass|that)\\b)"_s);
    // "Save the date: …", "Draw the curtains in the evening": the words of a step, not its request.
    static const Regex idiom(
        u"(?i)^save\\s++the\\s++date\\b|^setz\\s++dich\\b|^sätt\\s++dig\\b|^put\\s++yourself\\b|^draw\\s++(?:the\\s++)?(?:curtains|blinds|shades|bath|conclusions?|attention|lots)\\b"_s);
    if (idiom.matches(body) || namesAStep(body))
        return false;
    const QString opening = body.mid(when.firstMatch(body)->length, 60);
    QString first = opening.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower();
    while (!first.isEmpty() && !first.back().isLetter())
        first.chop(1);
    // "Trag's ein", "Schreib’s auf": the verb with its "es" worn down to "'s".
    static const Regex wornEs(u"['’]s$"_s);
    if (language != Lang::en)
        first = wornEs.replaceFirst(first, QString());
    return PoliteRequests::isStepImperative(first) || RequestWords::table(language).verbs.contains(first) ||
           asking.contains(first) || made.matches(body);
}

// Whether the clause opens with a verb of its own, not a label or a name.
bool opensWithVerb(const QString& body, std::optional<Lang> language) {
    static const Regex label(u"^[^:]{1,40}:"_s);
    return opensWithImperative(body, language) && !label.matches(body);
}

// The command a German infinitive request asks for, where it names one step and no label:
// "milch auf die einkaufsliste setzen" → "Setz milch auf die einkaufsliste". "Anna schreiben
// abhaken" and "Erledigt: Anna schreiben" are a to-do's title before the step.
std::optional<QString> infinitiveCommand(const QString& spoken) {
    const QString request = withoutTrailer(spoken);
    const QStringList words = request.split(u' ', Qt::SkipEmptyParts);
    const auto steps = std::count_if(words.begin(), words.end(), [](const QString& word) {
        return PoliteRequests::isStepInfinitive(word);
    });
    if (steps != 1 || request.contains(u':'))
        return std::nullopt;
    return PoliteRequests::command(request, Lang::de);
}

// "milch auf die einkaufsliste setzen bitte", "Oma anrufen": a German command in the infinitive.
bool asksInTheInfinitive(const QString& body) {
    static const Regex finite(
        u"(?i)^(?:ich|du|wir|ihr|er|sie|es|man)\\b|\\b(?:will|wollte\\w*|möchte\\w*|muss|musste\\w*|soll\\w*|kann|"
        "konnte\\w*|könnte\\w*|darf|hat|hatte\\w*|habe|hab|ist|war|wird|würde\\w*|werde\\w*|sind|haben|wollen|"
        "müssen|mag)\\b"_s);
    const QString command = withoutTrailer(body);
    const QString last = command.section(u' ', -1, -1, QString::SectionSkipEmpty);
    return !finite.matches(command) && PoliteRequests::isStepInfinitive(last);
}

// "Mark Lee anrufen", "Will Turner anrufen": before a German infinitive, a first word that is no
// German imperative is a name, however English reads it.
bool opensWithName(const QString& body) {
    const QString first = body.section(u' ', 0, 0, QString::SectionSkipEmpty);
    return !first.isEmpty() && first.front().isUpper() && !PoliteRequests::isGermanStepImperative(first);
}

// "Die Wäsche ist erledigt", "The report is done", "Tvätten är klar": a task done asks to be
// checked off.
bool reportsDone(const QString& body) {
    static const Regex done(
        u"(?i)\\b(?:ist|sind|is|are|är|has\\s++been|have\\s++been)\\s++"
        "(?:(?:jetzt|nun|endlich|schon|bereits|now|finally|already|all|nu|äntligen|redan)\\s++)*+"
        "(?:erledigt|fertig|done|finished|completed|klar|gjord|gjort|avklarad|avklarat)\\b|"
        "^\\s*+(?:erledigt|done|klart?)\\s*+:|\\b(?:erledigt|done|klart?|gjort)\\s*+[.!]*+$"_s);
    // "Alles erledigt!", "Alles ist endlich erledigt", "All done!", "Allt klart!": no task is named.
    static const Regex nothingNamed(
        u"(?i)^\\s*+(?:alles|all|allt|everything|es|das|it|that|this|det)\\s++(?:(?:ist|is|är|jetzt|now|nu|schon|"
        "already|endlich|finally|äntligen|bereits|redan|nun)\\s++)*+(?:erledigt|fertig|done|finished|completed|klart?|gjort)\\b"_s);
    return done.matches(body) && !nothingNamed.matches(body) && !saysNotYetDone(body);
}

// "Did you read my emails?", "Hast du meine Mails gelesen?", "Har du läst mina mejl?": what the
// assistant did is no step's to answer. "Hast du Mails?" asks for them.
bool asksAboutTheAssistantsPast(const QString& body) {
    static const Regex past(
        u"(?i)^(?:did|have|had)\\s++you\\b|^(?:hast|hattest|har|hade)\\s++du\\b.*\\b(?:\\p{L}*gelesen|\\p{L}*geöffnet|"
        "\\p{L}*geschaut|\\p{L}*gesehen|gecheckt|\\p{L}*geprüft|läst|öppnat|kollat|tittat|sett)\\b"_s);
    return past.matches(body);
}

// "How did people schedule meetings before calendars existed?", "Wie haben die Leute früher
// Termine geplant?": how others do or did it, which no step of the user's answers. ("How do I
// get to the station?" asks the route.)
bool asksHowOthersDo(const QString& body) {
    static const std::array<Regex, 3> howOthers{
        Regex(u"(?i)^wie\\s++(?:haben|hatten|machten|machen|\\p{L}+ten)\\s++(?:die\\s++)?(?:leute|menschen|andere)\\b"_s),
        Regex(u"(?i)^how\\s++(?:did|do|does|would|could)\\s++(?:people|anyone|someone|others|folks|they|humans)\\b"_s),
        Regex(u"(?i)^hur\\s++(?:\\p{L}++\\s++)?(?:folk|människor|andra|de)\\b"_s),
    };
    return anyMatches(howOthers, body);
}

// "Why would anyone read my emails?", "How do I read my emails faster?", "Hur läser jag …?":
// a reason or a way.
bool asksWhyOrHow(const QString& body) {
    static const Regex whyOrHow(
        u"(?i)^(?:warum|wieso|weshalb|why|varför|how\\s++(?:do|can|could|should|would)\\s++(?:i|we|you|one)|"
        "wie\\s++(?:kann|könnte|soll|sollte|mache|lese)\\s++(?:ich|man|wir)|hur\\s++(?:\\p{L}++\\s++)?(?:jag|man|vi))\\b"_s);
    return whyOrHow.matches(body) || howTo(body) || asksHowOthersDo(body);
}

// "would you do it?", "Würdest du das machen?", "Skulle du göra det?", "would you need her
// number?": after a hypothetical, the request asks whether, not for a step.
bool asksWhetherOnly(const QString& rest) {
    static const Regex whether(
        u"(?i)^(?:(?:das|es|det|so)\\s++)?(?:do|tun|machen|göra|schaffen|klara)(?:\\s++(?:it|that|this|das|es|det|so|then|"
        "dann|då|denn|überhaupt|really|wirklich))*+$|^(?:need|know|have|be|like|want|imagine|think|believe|understand|"
        "prefer|recommend|suggest|pick|choose)\\b"_s);
    return whether.matches(withoutTrailer(rest));
}

// "Guten Morgen", "Moin", "Hey", "Hallå": words that greet, in any of the three languages.
const QString& greetingWords() {
    static const QString words =
        u"guten\\s++(?:morgen|tag|abend)|good\\s++(?:morning|afternoon|evening|day)|god\\s++(?:morgon|kväll|dag)|"
        "hallo|hallöchen|hello|hallå|hi|hey|hej|hejsan|tjena|tja|moin|servus|grüß\\s++dich|grüezi|yo"_s;
    return words;
}

// "Guten Morgen", "Moin", "Sure", "Okej", "Hallå", "Velmora", "Hey Velmora": a greeting, an
// interjection, an answer word or the assistant's own name before a command addresses no one
// else.
bool addressesNoOneElse(const QString& said) {
    static const Regex words(
        u"(?i)^(?:(?:"_s + greetingWords() +
        u"|na|ja|jo|jep|jawohl|klar|gerne?|okay|ok|okej|okidoki|alles\\s++klar|nein|nee|no|yes|yeah|yep|sure|alright|"
        "all\\s++right|fine|nope|nej|japp|visst|absolut|självklart|javisst|gärna|ah|äh|ähm|oh|och|ach|hm++|"
        "well|so|also|übrigens|by\\s++the\\s++way|btw|förresten|super|perfekt|perfect|great|cool|gut|bra|fint|"
        "danke|thanks|tack|bitte|please|snälla)\\b[\\s,!.]*+)*+(?:(?:liebe|lieber|dear|kära)\\s++)?"
        "(?:velmora[\\s,!.]*+)?$"_s);
    const QString trimmed = said.trimmed();
    return !trimmed.isEmpty() && words.matches(trimmed);
}

// "Papa", "Kinder", "Honey", "team", "Kollegen": the words that call a relative, a loved one or a
// group by what they are to the speaker.
bool callsKin(const QString& words) {
    static const Regex kin(
        u"(?i)^(?:team|alle|allihop|allihopa|everyone|everybody|all|folks|guys|leute|kollegen|kolleginnen|colleagues|"
        "kinder|kids|children|barn|schatz|liebling|honey|darling|sweetie|babe|älskling|gumman|gubben|"
        "papa|papi|pappa|vati|dad|daddy|father|mama|mami|mamma|mutti|mom|mommy|mum|mummy|mother|morsan|farsan|"
        "oma|omi|opa|opi|grandma|granny|grandpa|mormor|morfar|farmor|farfar|"
        "bruder|schwester|brother|sister|bro|sis|bror|syster|sohn|tochter|son|daughter|dotter|"
        "onkel|tante|uncle|aunt|auntie|farbror|morbror|faster|moster)\\s*+$"_s);
    return kin.matches(words);
}

// "Tom", "Lukas Berg": a given name, alone or before a family name.
bool isGivenNameWithFamilyName(const QString& words) {
    static const Regex name(u"^(\\p{Lu}\\p{Ll}++)(?:[\\s-]++\\p{Lu}\\p{Ll}++)?$"_s);
    const std::optional<RegexMatch> found = name.firstMatch(words);
    return found && GivenNames::isGivenName(found->group(1));
}

bool callsAPerson(const QString& words) {
    return callsKin(words) || KnownPeople::names(words) || isGivenNameWithFamilyName(words);
}

// "Tom und Anna", "Mama and Bob": every one of the people named calls a person.
bool callsPeople(const QString& words) {
    static const Regex joint(u"(?i)\\s++(?:und|and|och|&)\\s++"_s);
    const QStringList people = joint.split(words);
    return people.size() > 1 && std::all_of(people.cbegin(), people.cend(), callsAPerson);
}

// "Papa, ruf bitte Oma an", "Bob, remind me …", "Tom, remind me …", "Hallo Tom, …", "Liebe Rose, …":
// the words before the command say whom it is for when they call a person: someone of the address
// book, a relative or a group, anyone with a given name, or anyone a greeting or a form of address
// names. Any other word there ("Genau", "Morning", "Du", "On Monday", "Zahnpasta, setz das …")
// opens the message to us.
bool namesSomeoneElse(const QString& said) {
    static const Regex greetingFirst(u"(?i)^(?:(?:"_s + greetingWords() + u")\\b[\\s,!]*+)++"_s);
    static const Regex address(
        u"(?i)^(?:liebe[rs]?|dear|kära|käre|herrn?|frau|mr|mrs|ms|miss|dr|prof|fru)\\b\\.?\\s*+(?=\\p{L})"_s);
    static const Regex name(u"^\\p{Lu}\\p{Ll}++(?:[\\s-]++\\p{Lu}\\p{Ll}++)?$"_s);
    if (addressesNoOneElse(said))
        return false;
    QString words = said.trimmed();
    bool greeted = false;
    for (const Regex* opening : {&greetingFirst, &address})
        if (const std::optional<RegexMatch> first = opening->firstMatch(words); first && first->length > 0) {
            words = words.mid(first->length);
            greeted = true;
        }
    return callsAPerson(words) || callsPeople(words) || (greeted && name.matches(words));
}

// "Wenn ich sagen würde, setz Milch auf die Liste, …", "If I said, call Bob, …", "Om jag skriver
// "ring mamma", …", "If I asked you to remind me …": what follows is what the user might say,
// not what they ask; the saying stands in the condition itself ("Wenn Oma anruft: sag ihr, …"
// asks). The saying hands over what follows it: a saying with its own object or negated ("Wenn
// ich heute Abend den Bericht schreibe, erinnere mich …", "If I write the report tonight, …",
// "Falls ich dir morgen nicht schreibe, …") is the user's plan, and the request after it asks.
// The condition and the saying are words of one language: in "If the weather is bad tomorrow,
// …" the Swedish "bad" (asked) says nothing.
bool supposesSaying(const QString& said) {
    static const std::array<Regex, 3> saying{
        Regex(u"(?i)^(?:wenn|falls|angenommen)(?:\\s*+,)?\\s++(?:ich|wir)\\s++"
              "(?:(?:dich|dir|euch|ihm|ihr|mal|einfach|jetzt|so|nur|etwa|also|dann|irgendwann)\\s++)*+"
              "(?:sag\\w*|schreib\\w*|tipp\\w*|bitte\\w*|bäte\\w*)"
              "(?:\\s++(?:würde\\w*|sollte\\w*|werde\\w*|möchte\\w*|will|wollte\\w*))?"
              "(?:\\s++(?:dich|dir|euch))?\\s*+(?:[,:;\"„“”'‚‘’«»_]|$)"_s),
        Regex(u"(?i)^(?:if|suppose|supposing|what\\s++if)(?:\\s*+,)?\\s++(?:i|we)\\s++"
              "(?:(?:just|only|ever|simply|then|were\\s++to|was\\s++to|would|did|should)\\s++)*+"
              "(?:said|say|type\\w*|write|wrote|asked?|tell|told)\\b(?:\\s++(?:you|to\\s++you))?\\s*+"
              "(?:[,:;\"„“”'‚‘’«»_]|$|to\\s++\\p{L}|that\\b)"_s),
        Regex(u"(?i)^(?:om|ifall|tänk\\s++om)(?:\\s*+,)?\\s++(?:jag|vi)\\s++(?:(?:bara|skulle)\\s++)*+"
              "(?:(?:skriver|skrev|säger|sa)(?:\\s++(?:dig|till\\s++dig))?\\s*+(?:[,:;\"„“”'‚‘’«»_]|$|att\\b)|"
              "(?:bad|ber)\\s++(?:dig|er)\\b)"_s),
    };
    return anyMatches(saying, said);
}

// "If I were to schedule lunch …", "Suppose I asked you …", "Tänk om jag bad dig …", "Hättest
// du mich erinnert, wäre ich pünktlich gewesen": the user supposes a step, or a past that did not
// happen. A real condition ("Falls ich es vergesse, …", "If the weather is bad, …") supposes
// nothing.
bool supposes(const QString& said) {
    static const std::array<Regex, 3> hypothetical{
        Regex(u"(?i)^(?:angenommen|gesetzt\\s++den\\s++fall|stell\\s++dir\\s++vor|was\\s++wäre\\s++(?:wenn|falls)|"
              "(?:wenn|falls)\\s++(?:ich|wir)\\b[^,]{0,60}\\b(?:würde\\w*|wäre\\w*|hätte\\w*|bäte\\w*))\\b|"
              "^(?:hätte|hättest|hätten|hättet|wäre|wärst|wären|wärt)\\s++\\p{L}++\\b[^,]{0,80},\\s*+(?:dann\\s++)?"
              "(?:wäre|hätte|würde|könnte)\\w*\\b"_s),
        Regex(u"(?i)^(?:suppose|supposing|imagine|hypothetically|what\\s++if|say\\s++(?:i|we)|"
              "if\\s++(?:i|we)\\s++(?:were|was)\\s++to)\\b|"
              "^(?:had\\s++(?:you|i|we)|if\\s++(?:you|i|we)\\s++had)\\b[^,]{0,80},\\s*+(?:i|we|you|it|that)\\s*+"
              "(?:would|could|might|['’]d)\\b"_s),
        Regex(u"(?i)^(?:tänk\\s++om|antag\\s++att|anta\\s++att|om\\s++(?:jag|vi)\\s++skulle|säg\\s++att\\s++(?:jag|vi))\\b|"
              "^(?:hade\\s++(?:du|jag|vi)|om\\s++(?:du|jag|vi)\\s++hade)\\b[^,]{0,80},?\\s*+(?:hade|skulle)\\s++"
              "(?:jag|vi|du|det)\\b"_s),
    };
    // "If I were to schedule lunch on Friday, would I have time?" asks the calendar.
    static const Regex ownTime(
        u"(?i)\\b(?:(?:would|will|do|did)\\s++i\\s++(?:still\\s++)?have\\s++time|(?:would|will|am)\\s++i\\s++be\\s++free|"
        "hätte\\s++ich\\s++(?:noch\\s++)?zeit|wäre\\s++ich\\s++frei|habe\\s++ich\\s++(?:noch\\s++)?zeit|"
        "har\\s++jag\\s++tid|skulle\\s++jag\\s++ha\\s++tid|är\\s++jag\\s++ledig)\\b"_s);
    if (ownTime.matches(said))
        return false;
    return supposesSaying(said) || anyMatches(hypothetical, said);
}

// "… Actually, never mind", "Ach, egal, Anna macht das", "nee, lass mal", "strunta i det":
// where the message takes back what it asked before.
const QString& retractionWords() {
    static const QString words =
        u"(?:(?:ach|oh|äh|nein|nee|ne|no|nah|nope|nej|äsch|actually|wait|warte|vänta|förresten|"
        "hmm|ok|okay|sorry)\\b\\s*+[,!.]?\\s*+)*+"
        "(?:never\\s*+mind|forget\\s++(?:it|that|about\\s++it)|scratch\\s++that|cancel\\s++that|leave\\s++it|"
        "don['’]?t\\s++bother|vergiss\\s++(?:es|das)(?!(?:\\s++\\p{L}++){0,2}?\\s++nicht\\b)|lass\\s++(?:es|das|mal)(?!\\s++\\p{L}++en\\b)|"
        "egal(?=\\s*+(?:[,.!]|$))|doch\\s++nicht|streich\\s++das|hat\\s++sich\\s++erledigt|strunta\\s++i\\s++det|"
        "glöm\\s++det(?!(?:\\s++\\p{L}++){0,2}?\\s++inte\\b)|låt\\s++bli|skit\\s++i\\s++det|det\\s++har\\s++löst\\s++sig|sorted)\\b"_s;
    return words;
}

QList<qsizetype> takenBackAt(const QString& request) {
    static const Regex retraction(u"(?i)(?:^|[.,;:!?…–—-])\\s*+"_s + retractionWords());
    QList<qsizetype> at;
    for (const RegexMatch& match : retraction.allMatches(request))
        at.append(match.start);
    return at;
}

struct Reading {
    Clause clause;
    std::optional<QString> command;  // the steps' command, where a frame asked for one
    // Read as a command only by a label or a report ("Termin: …", "… ist erledigt", "Oma
    // anrufen"): beside a question of the same message it is what the question is about.
    bool weak = false;
    // Read as a command only because it reports a task done ("Der Bericht ist erledigt").
    bool doneReport = false;
};

// "Write me a poem about calling my mom", "Kannst du mir eine Geschichte erzählen, in der
// jemand Oma anruft?": a poem or a story is the model's to write, whatever it is about.
bool asksForAStory(const QString& clause) {
    static const Regex writing(
        u"(?i)\\b(?:schreib\\w*|erzähl\\w*|dicht\\w*|reim\\w*|write|tell|compose|make\\s++up|skriv\\w*|berätta\\w*|"
        "hitta\\s++på)\\b"_s);
    static const Regex story(
        u"(?i)\\b(?:gedicht\\w*|geschichte\\w*|märchen|lied\\w*|songs?|witz\\w*|reim\\w*|poems?|stor(?:y|ies)|jokes?|"
        "limericks?|haikus?|dikt\\w*|berättelse\\w*|sagan?|sagor|skämt\\w*|sång\\w*|vers\\w*)\\b"_s);
    // "Erinnere mich morgen, das Gedicht zu schreiben" is a reminder.
    static const Regex reminder(
        u"(?i)\\berinnere?\\s++mich\\b|\\bmich\\b[^,.!?]{0,40}\\berinnern\\b|\\bremind\\s++me\\b|\\bpåminn\\w*\\s++mig\\b"_s);
    return writing.matches(clause) && story.matches(clause) && !reminder.matches(clause);
}

Mood refined(Mood mood, const QString& body, const QString& rest) {
    if (mood != Mood::command && mood != Mood::request && mood != Mood::wish)
        return mood;
    if (asksAFact(body) || howTo(body) || asksForAStory(body))
        return Mood::question;
    if (mood != Mood::command && (asksHypothetically(body) || asksAbility(rest)))
        return Mood::question;
    return mood;
}

// `asked` is the clause in the request, `said` the same characters of the message (empty
// when only the mood is wanted).
Reading readClause(const QString& asked, const QString& said, bool question, std::optional<Lang> language) {
    const qsizetype lead = fillers(language).firstMatch(asked)->length;
    const QString body = asked.mid(lead);
    const QString spoken = said.isEmpty() ? QString() : said.mid(lead);
    // A supposition is read in the user's words: "Had you reminded me, I would …" narrates.
    const bool supposed = supposes(spoken.isEmpty() ? body : spoken);
    Reading reading{Clause{asked.trimmed()}, std::nullopt};
    for (const Frame& frame : frames()) {
        const std::optional<RegexMatch> match = frame.opening.firstMatch(body);
        if (!match)
            continue;
        const QString rest = body.mid(match->length);
        reading.clause.mood = refined(frame.mood, body, rest);
        if (frame.mood != Mood::command && asksWhetherOnly(rest))
            reading.clause.mood = Mood::question;
        // "Habe ich am Sonntag keine Termine?" still asks.
        reading.clause.negated = reading.clause.mood != Mood::question && refuses(rest, true, language);
        reading.clause.unasked =
            reading.clause.mood == Mood::question && (asksHowOthersDo(body) || asksForAStory(body) || supposed);
        reading.clause.aside = reading.clause.unasked ||
                               (reading.clause.mood == Mood::question &&
                                (frame.mood != Mood::question || asksAboutTheAssistantsPast(body) || asksWhyOrHow(body)));
        if (reading.clause.acts() && !spoken.isEmpty()) {
            const QString restSaid = withoutTrailer(spoken.mid(match->length));
            const QString gap = restSaid.startsWith(u':') || restSaid.startsWith(u',') ? QString() : u" "_s;
            reading.command = frame.fixed.isEmpty() ? PoliteRequests::command(restSaid, frame.lang)
                                                    : std::optional(frame.fixed + gap + restSaid);
        }
        return reading;
    }
    std::optional<QString> verbFirst;
    for (const Lang lang : {Lang::de, Lang::sv})
        if (!verbFirst && question)
            verbFirst = PoliteRequests::commandOfVerbFirst(withoutTrailer(spoken.isEmpty() ? body : spoken), lang);
    const bool infinitive = asksInTheInfinitive(body) && (!opensWithImperative(body, language) || opensWithName(body));
    if (verbFirst)
        reading.clause.mood = Mood::request;
    else if (infinitive || opensWithImperative(body, language) || listedThingsStart(body))
        reading.clause.mood = Mood::command;
    else if (question)
        reading.clause.mood = Mood::question;
    else if (reportsDone(body) || refuses(body, false, language))
        reading.clause.mood = Mood::command;
    else
        reading.clause.mood = Mood::statement;
    reading.weak = !verbFirst && !opensWithVerb(body, language);
    reading.doneReport = reading.weak && reading.clause.mood == Mood::command && reportsDone(body);
    const Mood read = reading.clause.mood;
    reading.clause.mood = refined(read, body, body);
    const bool asking = reading.clause.mood == Mood::question;
    reading.clause.aside = asking && (read != Mood::question || asksWhyOrHow(body));
    reading.clause.negated = !asking && refuses(body, false, language);
    // "If I were to schedule lunch with Bob on Friday, which restaurant would you pick?"
    reading.clause.unasked =
        !reading.clause.acts() && (supposed || asksForAStory(body) || (asking && asksHowOthersDo(body)));
    reading.clause.aside = reading.clause.aside || (asking && reading.clause.unasked);
    if (verbFirst && reading.clause.acts() && !spoken.isEmpty())
        reading.command = verbFirst;
    // "milch auf die einkaufsliste setzen bitte" asks what "Setz milch auf die einkaufsliste" asks.
    else if (infinitive && !question && reading.clause.acts() && !spoken.isEmpty())
        reading.command = infinitiveCommand(spoken);
    return reading;
}

struct Read {
    Span span;
    qsizetype length = 0;  // of the clause as read: no further than longestClause
    Reading reading;
};

QString bodyOf(const Read& read, const QString& request);
std::optional<QString> clauseBefore(const QList<Read>& read, qsizetype i, const QString& text);
bool forSomeoneElse(const QList<Read>& read, qsizetype i, const QString& text);
bool endsTheMessage(const Read& report, const QString& text);

// "Ruf Bob an – ach nein, ruf lieber Anna an", "Call Bob. No, call Anna.": a "no" standing
// between two commands corrects the first, which is then not asked.
void correctBefore(QList<Read>& read, const QString& text) {
    static const Regex no(
        u"(?i)(?:^|[,.!?;:–—-])\\s*+(?:(?:ach|oh|äh)\\s++)?(?:nein|nee|no|nope|nej)\\s*+(?=[,.!?;:–—-]|$)"_s);
    qsizetype acting = -1;
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (!read.at(i).reading.clause.acts())
            continue;
        if (acting >= 0) {
            const qsizetype from = read.at(acting).span.start;
            if (no.matches(text.mid(from, read.at(i).span.start - from))) {
                read[acting].reading.clause.negated = true;
                read[acting].reading.command.reset();
            }
        }
        acting = i;
    }
}

// A step taken back later in the message ("… Actually, never mind") or asked of someone else
// ("Tom, can you …") is none the assistant takes.
void redirect(QList<Read>& read, const QString& request, const QString& message) {
    const QList<qsizetype> takenBack = takenBackAt(request);
    const bool asksAQuestion = std::any_of(read.begin(), read.end(), [](const Read& clause) {
        return clause.reading.clause.mood == Mood::question;
    });
    const QString& text = message.isEmpty() ? request : message;
    for (qsizetype i = 0; i < read.size(); ++i) {
        Reading& reading = read[i].reading;
        if (!reading.clause.acts()) {
            // "Suppose I asked you to text Alice, would you need her number?"
            const std::optional<QString> before = clauseBefore(read, i, text);
            if (reading.clause.mood == Mood::question && before && supposes(*before)) {
                reading.clause.aside = true;
                reading.clause.unasked = true;
            }
            continue;
        }
        // The mark before a clause opens it: "Kannst du Bob anrufen? Ne, doch nicht, hat sich erledigt."
        const qsizetype start = read.at(i).span.start - 1;
        if (std::any_of(takenBack.begin(), takenBack.end(), [&](qsizetype at) { return at >= start; })) {
            reading.clause.negated = true;
        } else if (forSomeoneElse(read, i, text)) {
            reading.clause.mood = Mood::statement;
            reading.clause.unasked = true;
        } else if (reading.weak && (asksAQuestion || (reading.doneReport && !endsTheMessage(read.at(i), text)))) {
            reading.clause.mood = Mood::statement;
        } else {
            continue;
        }
        reading.command.reset();
    }
    correctBefore(read, text);
}

QList<Read> readAll(const QString& request, const QString& message) {
    QList<Read> read;
    const std::optional<Lang> language = Lang::recognized(message.isEmpty() ? request : message);
    for (const Span& span : spansOf(request, language)) {
        // Its opening and the words near it tell a clause's mood; a run of a million marks does not.
        const QString asked = request.mid(span.start, std::min(span.end - span.start, longestClause));
        if (!hasWords(asked))
            continue;
        const QString said = message.isEmpty() ? QString() : message.mid(span.start, asked.size());
        read.append(Read{span, asked.size(), readClause(asked, said, span.asked, language)});
    }
    redirect(read, request, message);
    return read;
}

// What the clause itself says, without the words that lead into it.
QString bodyOf(const Read& read, const QString& request) {
    const QString asked = request.mid(read.span.start, read.length);
    return asked.mid(fillers(std::nullopt).firstMatch(asked)->length).trimmed();
}

// The clause before the i-th when both are one sentence ("Papa, ruf …", "Wenn ich sagen würde,
// setz …"). `text` is the message where there is one: narration is blanked in the request.
std::optional<QString> clauseBefore(const QList<Read>& read, qsizetype i, const QString& text) {
    if (i == 0)
        return std::nullopt;
    const Read& before = read.at(i - 1);
    const bool sameSentence = before.span.end < text.size() && u",:–—-"_s.contains(text.at(before.span.end));
    return sameSentence ? std::optional(bodyOf(before, text)) : std::nullopt;
}

// "Papa, ruf bitte Oma an", "Wenn ich sagen würde, setz Milch …": the command is for someone
// else, or only supposed.
bool forSomeoneElse(const QList<Read>& read, qsizetype i, const QString& text) {
    const std::optional<QString> before = clauseBefore(read, i, text);
    if (!before)
        return false;
    // Whom a greeting names is read with the greeting: "Hey Tom, …".
    const Read& said = read.at(i - 1);
    return namesSomeoneElse(text.mid(said.span.start, said.length).trimmed()) || supposesSaying(*before);
}

// "Die Wäsche ist erledigt, der Bericht auch." ends with its report; "The laundry is done, and I
// still feel unproductive" and "The report is done. Help me find an outline." go on to what the
// report is about.
bool endsTheMessage(const Read& report, const QString& text) {
    static const Regex doneWord(
        u"(?i)\\b(?:erledigt|fertig|done|finished|completed|klar|klart|gjord|gjort|avklarad|avklarat)\\b"_s);
    static const Regex label(u"(?i)^\\s*+(?:erledigt|done|klart?)\\s*+:"_s);
    // What may follow: when it got done ("now", "endlich", "nu"), more done items ("der Bericht
    // auch", "rapporten också"), thanks and the check-off itself.
    static const Regex more(
        u"(?i)^(?:[\\s,.;:!?…–—-]|\\p{So}|\\p{Sk}|(?:und|and|och|bitte|please|pls|abhaken|bocka\\s++av|"
        "jetzt|nun|endlich|schon|now|finally|already|at\\s++last|nu|äntligen|redan|"
        "(?:danke|thanks|thank\\s++you|thx|tack)(?:\\s++(?:dir|schön|sehr|vielmals|a\\s++lot|so\\s++much|så\\s++mycket))?|"
        "(?:check|tick)\\s++(?:it\\s++)?off|mark\\s++it(?:\\s++as\\s++done)?|hak\\w*\\s++(?:es|sie|das|ihn)\\s++ab)\\b|"
        "(?:(?:der|die|das|the|my|mein\\w*|min|mitt|mina)\\s++)?\\p{L}++(?:\\s++\\p{L}++)?\\s++"
        "(?:auch|ebenfalls|too|also|as\\s++well|också|med)\\b)++"_s);
    const qsizetype from = report.span.start;
    const qsizetype clauseEnd = std::min(report.span.end, text.size());
    const QString clause = text.mid(from, clauseEnd - from);
    qsizetype end = clauseEnd;
    if (!label.matches(clause)) {
        const std::vector<RegexMatch> found = doneWord.allMatches(clause);
        if (!found.empty())
            end = from + found.back().start + found.back().length;
    }
    // Thanks and a few more items fit in a short tail; a long one goes on to something else.
    constexpr qsizetype longestTail = 240;
    if (text.size() - end > longestTail)
        return false;
    const QString rest = text.mid(end);
    const std::optional<RegexMatch> skipped = more.firstMatch(rest);
    return !hasWords(QStringView(rest).sliced(skipped ? skipped->length : 0));
}

}

namespace {

QList<Clause> clausesAfresh(const QString& message) {
    QList<Clause> found;
    const QString clean = InvisibleRuns::withoutFormatCharacters(message);
    const QString asked = RequestReading::shortRequest(clean);
    for (const Read& read : readAll(asked, asked.size() == clean.size() ? clean : QString()))
        found.append(read.reading.clause);
    return found;
}

QString commandAfresh(const QString& message);

std::atomic<int> readingsSoFar = 0;

bool anyActs(const QList<Clause>& all) {
    return std::any_of(all.begin(), all.end(), [](const Clause& clause) { return clause.acts(); });
}

bool refusesOnly(const QList<Clause>& all) {
    return std::any_of(all.begin(), all.end(), [](const Clause& clause) { return clause.negated; }) &&
           !anyActs(all);
}

}

// The gates and steps of a turn, and the readers inside them, ask about the same few texts.
MessageReading read(const QString& message) {
    constexpr size_t kept = 4;
    thread_local std::vector<MessageReading> recent;
    // Who is addressed depends on the address book: a reading made before it changed is stale.
    thread_local int readFor = KnownPeople::version();
    if (readFor != KnownPeople::version()) {
        recent.clear();
        readFor = KnownPeople::version();
    }
    const auto found = std::find_if(recent.begin(), recent.end(), [&](const MessageReading& reading) {
        return reading.message.size() == message.size() && reading.message == message;
    });
    if (found != recent.end())
        return *found;
    ++readingsSoFar;
    MessageReading reading{message, clausesAfresh(message), commandAfresh(message)};
    if (recent.size() == kept)
        recent.erase(recent.begin());
    recent.push_back(reading);
    return reading;
}

int readingsMade() {
    return readingsSoFar;
}

bool saysNotYetDone(const QString& text) {
    static const Regex soon(
        u"(?i)\\b(?:bald|gleich|fast|beinahe|almost|nearly|soon|snart|nästan|strax)\\s++"
        "(?:\\p{L}++\\s++)?(?:erledigt|fertig|done|finished|completed|klar|klart|gjord|gjort|avklarad)\\b|"
        "\\b(?:will|wird|werden|kommer\\s++att)\\s++(?:\\p{L}++\\s++){0,2}?(?:be\\s++)?"
        "(?:erledigt|fertig|done|finished|completed|klar|gjord)\\b"_s);
    return soon.matches(text);
}

bool MessageReading::asksToAct() const {
    return anyActs(clauses);
}

bool MessageReading::asksNoStep() const {
    return refusesOnly(clauses) ||
           (std::any_of(clauses.begin(), clauses.end(), [](const Clause& clause) { return clause.unasked; }) &&
            std::none_of(clauses.begin(), clauses.end(), [](const Clause& clause) { return clause.asks(); }));
}

QList<Clause> clauses(const QString& message) {
    return read(message).clauses;
}

bool asksToAct(const QString& message) {
    return read(message).asksToAct();
}

QString askedText(const QString& message) {
    QStringList asked;
    for (const Clause& clause : clauses(message))
        if (clause.asks())
            asked.append(clause.text);
    return asked.join(u'\n');
}

bool onlyRefuses(const QString& message) {
    return refusesOnly(clauses(message));
}

bool asksNoStep(const QString& message) {
    return read(message).asksNoStep();
}

bool asksHowTo(const QString& message) {
    const QList<Clause> all = clauses(message);
    // "Can you please tell me how often to water the plants?" asks for advice too.
    return std::any_of(all.begin(), all.end(), [](const Clause& clause) { return howTo(clause.text); }) &&
           std::none_of(all.begin(), all.end(), [](const Clause& clause) { return clause.acts() && !howTo(clause.text); });
}

// A long request of the user's own keeps its details as material after the sentence that asks.
bool isLongRequest(const QString& message, const RequestReading::Reading& reading) {
    return message.size() > longestCommand && !reading.handsOverText() && !reading.material.isEmpty() &&
           reading.material.first().start > 0;
}

namespace {

// Where a polite request or wish stands in the message, and the command it asks for.
struct Turned {
    qsizetype from = 0;
    qsizetype to = 0;
    QString command;
};

Turned turned(const Read& read, const QString& request, qsizetype messageSize) {
    const qsizetype lead = fillers(std::nullopt).firstMatch(request.mid(read.span.start, read.length))->length;
    qsizetype to = read.span.start + read.length;
    // The question mark goes with the question.
    if (read.span.asked && to == read.span.end && to < messageSize)
        ++to;
    return Turned{read.span.start + lead, to, *read.reading.command};
}

// "Don't call Bob, text him instead": the refused clause names whom the next one means. The
// pronouns of the message's language: "her" is "here" to a Norwegian, "es" says nothing in English.
bool refersBack(const QString& clause, std::optional<Lang> language) {
    static const std::array<Regex, 4> pronouns = perLanguage(
        {u"ihn|ihm|ihr|sie|es"_s, u"him|her|it|them"_s, u"henne|honom"_s},
        [](const QString& words) { return u"(?i)\\b(?:"_s + words + u")\\b"_s; });
    // "lägg den på fredag", "flytta det till lördag": "den" and "det" are the thing only as the
    // verb's object before a day or a place; else an article ("ring den nya kollegan") or the
    // "it" of "det är bråttom".
    static const Regex swedishObject(
        u"(?i)^(?:utan\\s++)?\\p{L}++\\s++(?:(?:in|till|upp|om)\\s++)?(?:den|det|dem)(?:\\s++(?:här|där))?"
        "(?=\\s*+(?:$|[,.!]|(?:på|till|i|om|kl|klockan|nästa|vid)\\b|\\d))"_s);
    return ofLanguage(pronouns, language).matches(clause) || (language == Lang::sv && swedishObject.matches(clause));
}

// "Setz nicht nur Milch, sondern auch Brot auf die Einkaufsliste" → "Setz Milch und Brot auf
// die Einkaufsliste": an addition, not a correction.
QString withAdditionsJoined(const QString& command) {
    static const Regex addition(
        u"(?i)\\b(?:nicht\\s++nur|inte\\s++bara|not\\s++only)\\s++([^.!?;:,]{1,80}?)\\s*+,?\\s*+"
        "\\b(sondern|utan|but)\\s++(?:auch|också|även|also)\\s++"_s);
    const std::optional<RegexMatch> found = addition.firstMatch(command);
    if (!found)
        return command;
    const QString connector = found->group(2).toLower();
    const QString joined = connector == u"sondern"_s ? u" und "_s : connector == u"utan"_s ? u" och "_s : u" and "_s;
    return command.left(found->start) + found->group(1) + joined + command.mid(found->start + found->length);
}

// "Erinnere mich morgen um 9, nein, um 10 an den Zahnarzt", "Remind me tomorrow at 9 – no,
// make it 10 – to call Anna": the time said after "no" replaces the one before it.
QString withTimeCorrected(const QString& command) {
    static const Regex correction(
        u"(?i)\\b(um|at|kl\\.?|klockan)\\s*+\\d{1,2}(?:[:.]\\d\\d)?(?:\\s*+(?:uhr|am|pm))?\\s*+[,;–—-]\\s*+"
        "(?:(?:ach|oh|äh)\\s++)?(?:nein|nee|no|nope|nej|sorry|besser|lieber|rather|hellre)\\b\\s*+[,:–—-]?\\s*+"
        "(?:(?:make\\s++it|lieber|besser|rather|hellre|doch)\\s++)?(?:(?:um|at|kl\\.?|klockan)\\s*+)?"
        "(\\d{1,2}(?:[:.]\\d\\d)?(?:\\s*+(?:uhr|am|pm)\\b)?)(?:\\s*+[,;–—-](?=\\s))?"_s);
    const std::optional<RegexMatch> found = correction.firstMatch(command);
    if (!found)
        return command;
    return command.left(found->start) + found->group(1) + u' ' + found->group(2) +
           command.mid(found->start + found->length);
}

// "Ruf nicht Bob an, sondern Anna" → "Ruf Anna an"; "Trag den Zahnarzt nicht am Donnerstag
// ein, sondern am Freitag um 10" → "Trag den Zahnarzt am Freitag um 10 ein"; "Add milk to the
// list, not cream" → "Add milk to the list".
QString corrected(const QString& said) {
    const QString command = withTimeCorrected(withAdditionsJoined(said));
    static const Regex correction(
        u"(?i)\\b(?:nicht|inte)\\s++([^.!?;:,]{1,80}?)\\s*+,?\\s*+\\b(?:sondern|utan)\\s++([^.!?;]++)"_s);
    // "…, nicht zu spät zu kommen" is what to remember, not a correction.
    static const Regex dropped(
        u"(?i)\\s*+,\\s*+(?:nicht|not|inte)\\s++(?![^,.!?;]*\\b(?:zu|to|att)\\b)[^,.!?;]++[.!?]*+$"_s);
    static const QSet<QString> prepositions{u"am"_s, u"um"_s, u"an"_s, u"auf"_s, u"im"_s, u"on"_s,
                                            u"at"_s, u"på"_s, u"i"_s,  u"kl"_s,  u"till"_s};
    static const QSet<QString> particles{u"an"_s, u"ein"_s, u"ab"_s, u"auf"_s, u"hinzu"_s, u"in"_s, u"av"_s, u"till"_s};
    const std::optional<RegexMatch> found = correction.firstMatch(command);
    if (!found)
        return dropped.replaceFirst(command, QString());
    const QStringList was = found->group(1).split(u' ', Qt::SkipEmptyParts);
    const QString now = found->group(2).trimmed();
    const QString lead = now.section(u' ', 0, 0).toLower();
    // "Trag den Zahnarzt nicht am Donnerstag ein, sondern trag ihn am Freitag ein": the refused
    // command again, pointing back to it, read as "…, trag ihn am Freitag ein".
    const QStringList refusedWords = command.left(found->start).toLower().split(u' ', Qt::SkipEmptyParts);
    const bool ownCommand = RequestWords::table(std::nullopt).verbs.contains(lead);
    if (ownCommand && refusedWords.contains(lead) && refersBack(now, Lang::recognized(command))) {
        static const Regex connector(u"(?i)\\b(?:sondern|utan)\\s++$"_s);
        const qsizetype nowStart = found->start + found->length - found->group(2).size();
        return connector.replaceFirst(command.left(nowStart), QString()) + command.mid(nowStart);
    }
    const qsizetype sameLead = prepositions.contains(lead) ? was.indexOf(lead) : -1;
    QString replaced = now;
    if (sameLead >= 0)
        replaced = (was.mid(0, sameLead) + QStringList{now} + was.mid(sameLead + 2)).join(u' ');
    // "…, sondern schreib ihm eine SMS" brings its own verb: the refused one's particle stays out.
    else if (was.size() > 1 && particles.contains(was.last().toLower()) && !ownCommand)
        replaced = now + u' ' + was.last();
    return command.left(found->start) + replaced + command.mid(found->start + found->length);
}

// The clauses up to the last that acts, refused ones left out, requests turned into commands.
bool onBulletedLine(const QString& message, qsizetype at) {
    const qsizetype lineStart = at == 0 ? 0 : message.lastIndexOf(u'\n', at - 1) + 1;
    const QStringView line = QStringView(message).sliced(lineStart).trimmed();
    return !line.isEmpty() && u"-*•–·"_s.contains(line.front());
}

// "Setz auf die Einkaufsliste:⏎- Milch⏎- Buch": the items under a head that asks are what it
// asks for, an item that reads as a verb ("Buch") included.
bool itemOfAskingHead(const QList<Read>& read, qsizetype index, const QString& message) {
    for (qsizetype i = index; i >= 0; --i) {
        const Read& clause = read.at(i);
        if (i < index && message.mid(clause.span.start, clause.length).trimmed().endsWith(u':'))
            return clause.reading.clause.acts();
        if (!onBulletedLine(message, clause.span.start))
            return false;
    }
    return false;
}

QString actingPart(const QString& message, const QString& request) {
    const QList<Read> read = readAll(request, message);
    qsizetype last = read.size() - 1;
    while (last >= 0 && (!read.at(last).reading.clause.acts() || itemOfAskingHead(read, last, message)))
        --last;
    if (last < 0)
        return message;
    // A wish that names no step leaves the question after it asked: "Ich will heute produktiv
    // sein. Welche Aufgaben habe ich noch?"
    const Clause& acting = read.at(last).reading.clause;
    if (acting.mood != Mood::command && !read.at(last).reading.command)
        while (last + 1 < read.size() && read.at(last + 1).reading.clause.asks())
            ++last;
    QString part;
    qsizetype copied = 0;
    bool whole = last == read.size() - 1;
    const std::optional<Lang> language = Lang::recognized(message);
    for (qsizetype i = 0; i <= last; ++i) {
        const Read& clause = read.at(i);
        if (clause.reading.clause.negated && !refersBack(bodyOf(read.at(last), request), language)) {
            part += QStringView(message).sliced(copied, clause.span.start - copied);
            copied = std::min(clause.span.end + 1, message.size());
            whole = false;
        } else if (i < last && addressesNoOneElse(message.mid(clause.span.start, clause.length))) {
            // "Guten Morgen, erinnere mich …": the greeting is no part of the step's words.
            part += QStringView(message).sliced(copied, clause.span.start - copied);
            copied = std::min(clause.span.end + 1, message.size());
            whole = false;
        } else if (clause.reading.command && clause.reading.clause.acts()) {
            whole = false;
            const Turned turn = turned(clause, request, message.size());
            part += QStringView(message).sliced(copied, turn.from - copied);
            part += turn.command;
            copied = turn.to;
        }
    }
    const Read& final = read.at(last);
    const qsizetype end = final.span.start + final.length;
    if (copied < end)
        part += QStringView(message).sliced(copied, end - copied);
    // "Setz auf die Einkaufsliste:⏎Milch⏎Eier": the list after the colon is what it asks.
    if (message.mid(final.span.start, final.length).trimmed().endsWith(u':'))
        return part + message.mid(end);
    if (!whole)
        return corrected(withoutTrailer(part.trimmed()));
    // A message that is all one request keeps its marks, but not the words after it ("… pls").
    const QString trimmed = withoutTrailer(message);
    return corrected(hasWords(QStringView(message).sliced(trimmed.size())) ? trimmed : message);
}

}

QString command(const QString& message) {
    return read(message).command;
}

namespace {

QString commandAfresh(const QString& message) {
    const QString clean = InvisibleRuns::withoutFormatCharacters(message);
    const RequestReading::Reading reading = RequestReading::read(clean);
    if (isLongRequest(clean, reading)) {
        // Of a long request only its head is read: the sentence before the details, which stay.
        const qsizetype head = reading.material.first().start;
        const QList<Read> read = readAll(reading.request.left(head), clean.left(head));
        if (read.isEmpty() || !read.first().reading.command)
            return clean;
        const Turned turn = turned(read.first(), reading.request, clean.size());
        return clean.left(turn.from) + turn.command + clean.mid(turn.to);
    }
    if (clean.size() > longestCommand)
        return clean;
    return actingPart(clean, reading.request);
}

}

bool takesBack(const QString& sentence) {
    // "Never mind the cinema, …" names what to leave; only a retraction that stands alone takes back.
    static const Regex retraction(u"(?i)^\\s*+"_s + retractionWords() + u"(?=\\s*+(?:[,.!?;:…–—-]|$))"_s);
    return retraction.matches(sentence);
}

bool addressesTheAssistant(const QString& clause) {
    static const Regex asking(
        u"(?i)\\byou\\s++(?:could|can|would|will|might)\\b(?!['’]t)|\\byou\\s++to\\b|"
        "\\b(?:dich|euch)\\s++(?:bitten|fragen)\\b|\\b(?:bitte|bat)\\s++dich\\b|\\b(?:ob|dass|wenn)\\s++du\\b|"
        "\\bdu\\s++(?:könntest|kannst|würdest)\\b|\\b(?:att|om)\\s++du\\s++(?:kan|kunde|skulle|vill)\\b|\\bber\\s++dig\\b"_s);
    return asking.matches(clause);
}

bool opensWithCommand(const QString& line) {
    const QString body = line.mid(fillers(std::nullopt).firstMatch(line)->length);
    if (PoliteRequests::isStepImperative(body.section(u' ', 0, 0, QString::SectionSkipEmpty)))
        return true;
    return std::any_of(frames().begin(), frames().end(), [&](const Frame& frame) {
        return (frame.mood == Mood::request || frame.mood == Mood::wish) && frame.opening.matches(body);
    });
}

bool opensRunOnCommand(const QString& text, qsizetype at) {
    static const Regex pointing(
        u"(?i)^\\s++(\\p{L}++)\\s++(?:(?:bitte|please|snälla)\\s++)?(?:das|dies|es|it|that|this|det|dem)(?![\\p{L}])"_s);
    // The words a verb is bound to: its subject, "to", a negation ("don't put it on the list").
    static const QSet<QString> binding{u"ich"_s,  u"du"_s,    u"er"_s,    u"sie"_s,   u"wir"_s,  u"ihr"_s,   u"man"_s,
                                       u"zu"_s,   u"i"_s,     u"you"_s,   u"he"_s,    u"she"_s,  u"we"_s,    u"they"_s,
                                       u"to"_s,   u"jag"_s,   u"han"_s,   u"hon"_s,   u"vi"_s,   u"ni"_s,    u"de"_s,
                                       u"att"_s,  u"not"_s,   u"never"_s, u"don't"_s, u"nicht"_s, u"nie"_s,  u"inte"_s,
                                       u"aldrig"_s};
    constexpr qsizetype opening = 60;
    static const Regex mark(u"[.,;:!?]"_s);
    if (at <= 0 || at >= text.size() || !text.at(at).isSpace() || !text.at(at - 1).isLetter())
        return false;
    const std::optional<RegexMatch> match = pointing.firstMatch(text.mid(at, opening));
    // Only where no mark was typed before: "Strunta i det, Anna gör det" says who does it.
    if (match && mark.matches(text.left(at)))
        return false;
    if (!match || !PoliteRequests::isStepImperative(match->group(1)))
        return false;
    qsizetype start = at;
    while (start > 0 && (text.at(start - 1).isLetter() || text.at(start - 1) == u'\'' || text.at(start - 1) == u'’'))
        --start;
    return !binding.contains(text.mid(start, at - start).toLower().replace(u'’', u'\''));
}

bool opensLongRequest(const QString& firstSentence) {
    static const QSet<QString> jobs{
        u"schreib"_s, u"schreibe"_s, u"verfass"_s, u"verfasse"_s, u"entwirf"_s, u"formulier"_s, u"formuliere"_s,
        u"zeichne"_s, u"mal"_s,      u"male"_s,    u"merk"_s,     u"merke"_s,   u"notier"_s,    u"notiere"_s,
        u"erstell"_s, u"erstelle"_s, u"mach"_s,    u"mache"_s,    u"generier"_s, u"generiere"_s, u"write"_s,
        u"email"_s,   u"e-mail"_s,   u"mail"_s,    u"draft"_s,    u"compose"_s, u"draw"_s,      u"paint"_s,
        u"remember"_s, u"create"_s,  u"make"_s,    u"generate"_s, u"skriv"_s,   u"mejla"_s,     u"rita"_s,
        u"kom"_s,     u"skapa"_s,    u"gör"_s,     u"spara"_s,    u"save"_s,
    };
    // A text that tells its reader what to do ("Remember that you must …") asks nothing of us.
    static const Regex toItsReader(u"(?i)\\b(?:you|your|du|dich|dein\\w*|dig|din|ditt|dina)\\b"_s);
    static const Regex ownObject(u"(?i)^\\S++\\s++(?:dir|mir|me|mig|dig)\\b"_s);
    const QString sentence = withoutTrailer(firstSentence);
    const QList<Read> read = readAll(sentence, sentence);
    if (read.isEmpty() || read.first().span.start != 0 || !read.first().reading.clause.acts())
        return false;
    const QString fromLead = sentence.mid(fillers(std::nullopt).firstMatch(sentence)->length);
    const QString command = read.first().reading.command.value_or(fromLead);
    const QString verb = command.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower();
    return jobs.contains(verb) && !toItsReader.matches(ownObject.replaceFirst(command, QString()));
}

bool namesNothing(const QString& title) {
    static const QSet<QString> words{
        // modal verbs
        u"kannst"_s, u"könntest"_s, u"kann"_s, u"könnte"_s, u"würdest"_s, u"würde"_s, u"willst"_s, u"sollst"_s,
        u"musst"_s, u"darfst"_s, u"magst"_s, u"can"_s, u"could"_s, u"would"_s, u"should"_s, u"might"_s, u"must"_s,
        u"kan"_s, u"kunde"_s, u"skulle"_s, u"vill"_s, u"ska"_s, u"måste"_s, u"får"_s, u"bör"_s,
        // pronouns
        u"ich"_s, u"du"_s, u"er"_s, u"sie"_s, u"es"_s, u"wir"_s, u"ihr"_s, u"mich"_s, u"dich"_s, u"mir"_s, u"dir"_s,
        u"uns"_s, u"euch"_s, u"ihn"_s, u"ihm"_s, u"ihnen"_s, u"das"_s, u"dies"_s, u"i"_s, u"you"_s, u"he"_s, u"she"_s,
        u"it"_s, u"we"_s, u"they"_s, u"me"_s, u"him"_s, u"her"_s, u"us"_s, u"them"_s, u"this"_s, u"that"_s, u"jag"_s,
        u"han"_s, u"hon"_s, u"det"_s, u"den"_s, u"vi"_s, u"ni"_s, u"de"_s, u"mig"_s, u"dig"_s, u"honom"_s,
        u"henne"_s, u"oss"_s, u"dem"_s, u"detta"_s,
        // question words
        u"was"_s, u"wer"_s, u"wie"_s, u"wo"_s, u"wann"_s, u"warum"_s, u"welche"_s, u"what"_s, u"who"_s, u"how"_s,
        u"where"_s, u"when"_s, u"why"_s, u"which"_s, u"vad"_s, u"vem"_s, u"hur"_s, u"var"_s, u"när"_s, u"varför"_s,
        u"vilken"_s, u"vilket"_s,
    };
    QString word = title.trimmed().toLower();
    while (!word.isEmpty() && !word.back().isLetter())
        word.chop(1);
    while (!word.isEmpty() && !word.front().isLetter())
        word.remove(0, 1);
    return words.contains(word);
}


std::optional<qsizetype> listedThingsStart(const QString& clause) {
    // The words before the things, and the words between them and the list that are no thing.
    static const QString lead =
        u"^\\s*+(?:(?:oh|ah|ach|und|ja|also|ok|okay|bitte|and|plus|please|åh|och|okej|snälla)\\b[\\s,]*+)*+"_s;
    // A finite verb, a pronoun or a question word makes it a sentence about the list.
    static const QString things =
        u"((?=[\\p{L}\\d])(?:(?!\\b(?:ist|war|steht|stand|sind|waren|hat|habe|hab|haben|ich|du|wir|wer|was|nichts|alles|"
        "is|was|are|were|be|been|has|have|i|you|we|what|who|nothing|everything|anything|still|already|not|"
        "är|var|står|stod|har|hade|jag|vi|vad|vem|inget|allt|inte)\\b)[^.!?;_\\n]){1,80}?)"_s;
    // "auf die Liste", "on my list", "på listan", with the words that may close them.
    static const QString onAList =
        u"(?:auf\\s++(?:die|meine|unsere)\\s++\\p{L}*liste(?:\\s++(?:setzen|schreiben|packen|tun|bitte|danke))*+|"
        "(?:on|onto|to)\\s++(?:the|my|our)\\s++(?:\\p{L}++\\s++)?list(?:\\s++(?:too|please|thanks))*+|"
        "(?:på|till)\\s++(?:\\p{L}*listan|min\\s++\\p{L}*lista)(?:\\s++(?:tack|med))*+)"_s;
    static const std::array<Regex, 6> forms{
        Regex(u"(?i)"_s + lead + things +
              u"\\s++(?:(?:auch|noch|bitte|mal)\\s++)*+auf\\s++(?:die|meine|unsere)\\s++\\p{L}*liste"
              "(?:\\s++(?:setzen|schreiben|packen|tun|bitte|danke))*+\\s*+[.!]*+$"_s),
        // "Bitte auf die Liste: Milch, Brot": the things after the list and a colon.
        Regex(u"(?i)"_s + lead + onAList + u"\\s*+:\\s*+"_s + things + u"\\s*+[.!]*+$"_s),
        // "Einkauf:⏎- Milch⏎- Brot⏎Bitte auf die Liste": the things listed before.
        Regex(u"(?i)"_s + lead + u"("_s + onAList + u")\\s*+[.!]*+$"_s),
        Regex(u"(?i)"_s + lead + things +
              u"\\s++(?:(?:too|also|please)\\s++)*+(?:on|onto)\\s++(?:the|my|our)\\s++(?:\\p{L}++\\s++)?list"
              "(?:\\s++(?:too|please|as\\s++well|thanks))*+\\s*+[.!]*+$"_s),
        Regex(u"(?i)"_s + lead + things +
              u"\\s++(?:(?:också|även|med)\\s++)*+(?:på|till)\\s++(?:\\p{L}*listan|min\\s++\\p{L}*lista)"
              "(?:\\s++(?:också|tack|med))*+\\s*+[.!]*+$"_s),
        // "skriv upp tandkräm": noted down, from the verb on; "skriv upp dig på listan" signs someone up.
        Regex(u"(?i)^\\s*+(?:snälla\\s++)?(skriv\\s++upp\\s++(?!(?:mig|dig|oss|er|det|den|dem)\\b)[^.!?;:\\n]{1,80}?)"
              "\\s*+[.!]*+$"_s),
    };
    for (const Regex& form : forms)
        if (const std::optional<RegexMatch> match = form.firstMatch(clause))
            return match->start + match->text().indexOf(match->group(1));
    return std::nullopt;
}

bool remindsOfPlans(const QString& clause) {
    // The plans a question word asks for: "was ich morgen vorhabe", "welche Termine",
    // "what I have planned", "what's on my schedule", "vad jag har för mig", "vilka möten".
    static const Regex plans(
        u"(?i)\\b(?:was|wann|welche\\w*|what|when|which|vad|när|vilk\\w*)\\b[^.!?,;\\n]{0,60}?\\b(?:"
        "vorhab\\w*|vor\\s++habe|ansteh\\w*|geplant|termine|verabredungen|im\\s++kalender|"
        "(?:i|we)\\s++(?:have|['’]ve\\s++got|got)\\s++(?:planned|scheduled|on|going\\s++on|coming\\s++up)|"
        "(?:on|in)\\s++my\\s++(?:schedule|calendar|agenda)|appointments|meetings\\s++i\\s++have|"
        "har\\s++för\\s++mig|har\\s++planerat|har\\s++på\\s++gång|möten|i\\s++kalendern|på\\s++schemat)\\b"_s);
    return remindsOfSomething(clause) && plans.matches(clause);
}

}
