#include "engine/ClauseReader.h"

#include "engine/Lang.h"
#include "engine/PoliteRequests.h"
#include "engine/RequestReading.h"
#include "platform/text/Regex.h"

#include <QSet>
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
        row(Lang::de, Mood::wish, u"sei\\s++so\\s++(?:gut|lieb|nett)\\s*+,?\\s*+(?:und\\s++)?"_s),
        row(Lang::de, Mood::wish,
            u"es\\s++wäre\\s++(?:nett|toll|super|schön|lieb|gut|klasse|prima)\\s*+,?\\s*+wenn\\s++du\\s++"_s),
        row(Lang::de, Mood::request,
            u"(?:kannst|könntest|würdest|willst|magst)\\s++du\\s++(?:(?:bitte|mal|vielleicht|eventuell|eben|kurz|noch|doch)\\s++)*+"_s),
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
            u"i(?:\\s++was|\\s++am|['’]m)\\s++wondering\\s++(?:if|whether)\\s++you\\s++(?:could|would|can|might)\\s++"_s),
        row(Lang::en, Mood::wish,
            u"it\\s++would\\s++be\\s++(?:great|nice|good|helpful|lovely|awesome|kind)\\s++if\\s++you\\s++(?:could|would)\\s++"_s),
        row(Lang::en, Mood::request, u"would\\s++you\\s++be\\s++so\\s++kind\\s++(?:as\\s++)?to\\s++"_s),
        row(Lang::en, Mood::request,
            u"(?:can|could|would|will)\\s++you\\s++(?:(?:please|kindly|just|also)\\s++)*+(?!not\\b)"_s),
        row(Lang::en, Mood::command, u"(?:don['’]?t|do\\s++not|never)\\s++forget\\s++to\\s++"_s),
        row(Lang::en, Mood::wish, u"you\\s++(?:must|have\\s++to|need\\s++to|should)\\s++"_s),
        row(Lang::en, Mood::wish,
            u"(?:i|we)(?:['’]d|\\s++would)?\\s++(?:like|want|need)\\s++(?:a|another)\\s++reminder\\b\\s*+"_s,
            u"Remind me"_s),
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
            u"(?:kan|kunde|skulle|vill)\\s++du\\s++(?:(?:snälla|vänligen|bara|också)\\s++)*+(?:kunna\\s++)?"_s),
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

// Words before a clause's own opening: "Bitte", "Ok,", "Und dann", "Please".
const Regex& fillers() {
    static const Regex pattern(
        u"(?i)^(?:[\\s,!:–-]*+(?:bitte|please|pls|plz|snälla|ok(?:ay)?|also|so|und|and|och|dann|then|sen|sedan|aber|"
        "but|men|hey|hi|hallo|hej|jetzt|now|nu|ach|oh|ja|yes|nein)\\b)*+[\\s,!:–-]*+"_s);
    return pattern;
}

// "…, ruf Anna an", "…, kannst du mich um 9 erinnern?": a comma before a command or a polite
// request starts a new clause; before "dass", a name or a time it goes on.
bool startsClause(const QString& text, qsizetype from) {
    static const Regex opening(
        u"(?i)^\\s*+(?:(?:und|and|och|dann|then|sen|sedan|bitte|please|snälla|aber|but|men|also|so|jetzt|now|nu)\\s++)*+"
        "(\\p{L}[\\p{L}:\\-]*+)(?:\\s++(\\p{L}++))?"_s);
    static const QSet<QString> politeVerbs{u"kannst"_s, u"könntest"_s, u"würdest"_s, u"can"_s, u"could"_s,
                                           u"would"_s,  u"will"_s,     u"kan"_s,     u"kunde"_s, u"skulle"_s};
    const std::optional<RegexMatch> match = opening.firstMatch(text.mid(from, 80));
    if (!match)
        return false;
    const QString first = match->group(1).toLower();
    const QString second = match->group(2).toLower();
    return PoliteRequests::isStepImperative(first) || (politeVerbs.contains(first) && (second == u"du" || second == u"you"));
}

struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    bool asked = false;  // ended by a question mark
};

bool endsSentence(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c == u'!' || c == u'?' || c == u';' || c == u'\n' || c == u'…')
        return true;
    if (c != u'.')
        return false;
    const bool afterDigit = i > 0 && text.at(i - 1).isDigit();
    const bool beforeSpace = i + 1 >= text.size() || text.at(i + 1).isSpace();
    return beforeSpace && !afterDigit;
}

QList<Span> spansOf(const QString& request) {
    QList<Span> spans;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= request.size(); ++i) {
        const bool end = i == request.size() || endsSentence(request, i);
        const bool comma = !end && request.at(i) == u',' && startsClause(request, i + 1);
        if (!end && !comma)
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
    static const Regex fact(
        u"(?i)\\b(?:erinner\\w*|daran)\\s*+,?\\s*+(?:was|wer|wie|wo|wann|welche\\w*|warum|ob)\\b|"
        "\\bremind\\w*\\s++(?:me|us)\\s*+,?\\s*+(?:of\\s++)?(?:what|who|where|when|why|how|which|whether)\\b|"
        "\\bpåminn\\w*\\s++(?:mig|oss)\\s++om\\s++(?:vad|vem|var|när|varför|hur|vilk\\w*)\\b"_s);
    return fact.matches(clause) && !namesTime(clause);
}

// "Kannst du mir zeigen, wie man einen Termin einträgt?", "How do I add a reminder?".
bool howTo(const QString& clause) {
    static const Regex pattern(
        u"(?i)\\bwie\\s++(?:kann|könnte|soll|sollte|muss|mache|trage|erstelle|lege|schreibe|setze|funktioniert)\\s++"
        "(?:ich|man)\\b|\\bwie\\s++man\\b|\\bhow\\s++(?:do|can|could|should|would)\\s++(?:i|you|one|we)\\b|\\bhow\\s++to\\b|"
        "\\bhur\\s++(?:gör|kan|ska|lägger|skriver)\\s++(?:jag|man)\\b|\\bhur\\s++man\\b"_s);
    return pattern.matches(clause);
}

// "Would you call Anna if you were me?", "Würdest du so einen Brief schreiben?": advice.
bool asksHypothetically(const QString& clause) {
    static const Regex hypothetical(
        u"(?i)\\b(?:if\\s++you\\s++were|if\\s++i\\s++were\\s++you|in\\s++my\\s++(?:place|shoes|position)|"
        "an\\s++meiner\\s++stelle|in\\s++meiner\\s++(?:lage|situation)|wenn\\s++du\\s++ich\\s++wärst|wärst\\s++du\\s++ich|"
        "om\\s++du\\s++(?:var|vore)\\s++jag|i\\s++mitt\\s++ställe|i\\s++min\\s++situation|so\\s++(?:einen|eine|ein|was)|"
        "solch\\w*|sowas|so\\s++etwas|such\\s++an?|something\\s++like\\s++(?:that|this)|en\\s++sådan|ett\\s++sådant|"
        "något\\s++sådant|sådana)\\b"_s);
    return hypothetical.matches(clause);
}

// "Kannst du auch Tabellen erstellen?", "Can you remember things from one chat to the next?",
// "Kan du skapa tabeller?": what is asked about is the assistant's ability, not a step.
bool asksAbility(const QString& rest) {
    static const Regex marker(
        u"(?i)\\b(?:überhaupt|eigentlich|grundsätzlich|generell|at\\s++all|in\\s++general|actually|ever|"
        "överhuvudtaget|egentligen)\\b"_s);
    static const Regex generic(
        u"(?i)^(?:(?:auch|also|too|even|sogar|mal|bitte|please|också|även|dir|mir|uns|me|us|mig|oss)\\s++)*+"
        "(?:(?!(?:dir|mir|uns|me|us|mig|oss)\\b)\\p{L}++(?:\\s++ihåg)?\\s++)?"
        "(?:dinge|sachen|things|stuff|saker|grejer|tabellen|tables|tabeller|bilder|pictures|images|briefe|letters|brev|"
        "dokumente|documents|pdfs|termine|appointments|events|erinnerungen|reminders|påminnelser|aufgaben|tasks|"
        "uppgifter|nachrichten|messages|meddelanden|mails|e-mails|emails|mejl|fotos|photos|listen|lists|listor|"
        "anything|everything|something|irgendwas|etwas|alles|allt|något)\\b"_s);
    return marker.matches(rest) || generic.matches(rest);
}

// A negation of the step itself, read up to the clause's first comma and before any
// subordinate clause: "Setz Brot nicht auf die Liste", "Don't call Mom", "Påminn mig inte",
// "Bitte keine Erinnerung", "No need to remind me". Not one of what is asked ("Remind me not
// to eat sugar", "… att inte äta"), a correction ("…, nicht Sahne") or "Vergiss nicht". After
// a frame the zu-infinitive is the step itself: "Du brauchst mich nicht zu erinnern" refuses.
bool refuses(const QString& stretch, bool framed) {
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
    static const Regex negation(
        u"(?i)\\b(?:nicht|nie|niemals|kein\\w*|don['’]?t|dont|do\\s++not|does\\s++not|doesn['’]?t|never|not|"
        "no\\s++(?:need|longer|more|reminders?|events?|appointments?|calls?|messages?|texts?|e-?mails?|mails?)|"
        "inte|icke|aldrig|ingen|inget|inga)\\b"_s);
    QString head = stretch.left(refusalReach);
    if (const qsizetype comma = head.indexOf(u','); comma >= 0)
        head.truncate(comma);
    if (const std::optional<RegexMatch> clause = subordinate.firstMatch(head))
        head.truncate(clause->start);
    const QString refused = notARefusal.replaceAll(head, u" "_s);
    return negation.matches(framed ? refused : ofTheInfinitive.replaceAll(refused, u" "_s));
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

// A German or Swedish question whose verb comes first, before its subject.
bool opensWithSubject(const QString& body) {
    static const Regex subjectSecond(
        u"(?i)^\\p{L}++\\s++(?:ich|du|wir|ihr|er|sie|es|man|jag|vi|ni|han|hon|det)\\b"_s);
    return subjectSecond.matches(body);
}

struct Reading {
    Clause clause;
    std::optional<QString> command;  // the steps' command, where a frame asked for one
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
Reading readClause(const QString& asked, const QString& said, bool question) {
    const qsizetype lead = fillers().firstMatch(asked)->length;
    const QString body = asked.mid(lead);
    const QString spoken = said.isEmpty() ? QString() : said.mid(lead);
    Reading reading{Clause{asked.trimmed()}, std::nullopt};
    for (const Frame& frame : frames()) {
        const std::optional<RegexMatch> match = frame.opening.firstMatch(body);
        if (!match)
            continue;
        const QString rest = body.mid(match->length);
        reading.clause.mood = refined(frame.mood, body, rest);
        reading.clause.negated = refuses(rest, true);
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
    const QString first = body.section(u' ', 0, 0, QString::SectionSkipEmpty);
    if (verbFirst)
        reading.clause.mood = Mood::request;
    else if (question && opensWithSubject(body) && !PoliteRequests::isStepImperative(first))
        reading.clause.mood = Mood::question;
    reading.clause.mood = refined(reading.clause.mood, body, body);
    reading.clause.negated = refuses(body, false);
    if (verbFirst && reading.clause.acts() && !spoken.isEmpty())
        reading.command = verbFirst;
    return reading;
}

struct Read {
    Span span;
    qsizetype length = 0;  // of the clause as read: no further than longestClause
    Reading reading;
};

QList<Read> readAll(const QString& request, const QString& message) {
    QList<Read> read;
    for (const Span& span : spansOf(request)) {
        // Its opening and the words near it tell a clause's mood; a run of a million marks does not.
        const QString asked = request.mid(span.start, std::min(span.end - span.start, longestClause));
        if (!hasWords(asked))
            continue;
        const QString said = message.isEmpty() ? QString() : message.mid(span.start, asked.size());
        read.append(Read{span, asked.size(), readClause(asked, said, span.asked)});
    }
    return read;
}

}

// Each step of a turn asks about the same message: the last reading is kept.
QList<Clause> clauses(const QString& message) {
    thread_local std::pair<QString, QList<Clause>> last;
    if (last.first.size() == message.size() && last.first == message && !message.isEmpty())
        return last.second;
    QList<Clause> found;
    for (const Read& read : readAll(RequestReading::shortRequest(message), QString()))
        found.append(read.reading.clause);
    last = {message, found};
    return found;
}

bool asksToAct(const QString& message) {
    const QList<Clause> all = clauses(message);
    return std::any_of(all.begin(), all.end(), [](const Clause& clause) { return clause.acts(); });
}

bool onlyRefuses(const QString& message) {
    const QList<Clause> all = clauses(message);
    return std::any_of(all.begin(), all.end(), [](const Clause& clause) { return clause.negated; }) &&
           std::none_of(all.begin(), all.end(), [](const Clause& clause) { return clause.acts(); });
}

bool asksHowTo(const QString& message) {
    const QList<Clause> all = clauses(message);
    return std::any_of(all.begin(), all.end(), [](const Clause& clause) { return howTo(clause.text); }) &&
           std::none_of(all.begin(), all.end(), [](const Clause& clause) { return clause.acts(); });
}

// A long request of the user's own keeps its details as material after the sentence that asks.
bool isLongRequest(const QString& message, const RequestReading::Reading& reading) {
    return message.size() > longestCommand && !reading.handsOverText() && !reading.material.isEmpty() &&
           reading.material.first().start > 0;
}

QString command(const QString& message) {
    const RequestReading::Reading reading = RequestReading::read(message);
    const bool longRequest = isLongRequest(message, reading);
    if (!longRequest && (message.size() > longestCommand || message.trimmed().contains(u'\n')))
        return message;
    // Of a long request only its head is read: the sentence before the details.
    const qsizetype head = longRequest ? reading.material.first().start : message.size();
    for (const Read& read : readAll(reading.request.left(head), message.left(head))) {
        if (!read.reading.command) {
            if (longRequest)
                return message;
            continue;
        }
        const qsizetype lead = fillers().firstMatch(reading.request.mid(read.span.start, read.length))->length;
        const qsizetype from = read.span.start + lead;
        qsizetype to = read.span.start + read.length;
        // The question mark goes with the question.
        if (read.span.asked && to == read.span.end && to < message.size())
            ++to;
        return message.left(from) + *read.reading.command + message.mid(to);
    }
    return message;
}

bool addressesTheAssistant(const QString& clause) {
    static const Regex asking(
        u"(?i)\\byou\\s++(?:could|can|would|will|might)\\b(?!['’]t)|\\byou\\s++to\\b|"
        "\\b(?:dich|euch)\\s++(?:bitten|fragen)\\b|\\b(?:bitte|bat)\\s++dich\\b|\\b(?:ob|dass|wenn)\\s++du\\b|"
        "\\bdu\\s++(?:könntest|kannst|würdest)\\b|\\b(?:att|om)\\s++du\\s++(?:kan|kunde|skulle|vill)\\b|\\bber\\s++dig\\b"_s);
    return asking.matches(clause);
}

bool opensWithCommand(const QString& line) {
    const QString body = line.mid(fillers().firstMatch(line)->length);
    if (PoliteRequests::isStepImperative(body.section(u' ', 0, 0, QString::SectionSkipEmpty)))
        return true;
    return std::any_of(frames().begin(), frames().end(), [&](const Frame& frame) {
        return (frame.mood == Mood::request || frame.mood == Mood::wish) && frame.opening.matches(body);
    });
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
    const QString fromLead = sentence.mid(fillers().firstMatch(sentence)->length);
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

}
