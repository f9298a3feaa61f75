#include "tools/personal/CalendarRequests.h"

#include "engine/ClauseReader.h"
#include "engine/RequestReading.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "tools/personal/CalendarParsing.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace CalendarRequests {

namespace {

bool completeRequest(const QString& text);
bool taskRequest(const QString& text);
bool reminderRequest(const QString& text);
bool eventRequest(const QString& text);
bool taskListQuestion(const QString& text);
bool agendaQuestion(const QString& text);
bool calendarCommand(const QString& text);

bool finds(const Regex& pattern, const QString& text) {
    return pattern.matches(text);
}

// Where the words of the match begin: ". Schedule it" begins at "Schedule".
std::optional<qsizetype> startOf(const Regex& pattern, const QString& text) {
    const std::optional<RegexMatch> match = pattern.firstMatch(text);
    if (!match)
        return std::nullopt;
    qsizetype start = match->start;
    while (start < match->start + match->length && !text.at(start).isLetterOrNumber())
        ++start;
    return start;
}

std::optional<qsizetype> earliest(std::initializer_list<std::optional<qsizetype>> starts) {
    std::optional<qsizetype> first;
    for (const std::optional<qsizetype>& start : starts)
        if (start && (!first || *start < *first))
            first = start;
    return first;
}

// "Erinnere mich …", and the same asked of the assistant in a clause: "Ich wollte dich bitten,
// mich morgen … zu erinnern", "… om du kan påminna mig …".
const Regex& remindMe() {
    static const Regex pattern(
        // "Erinere mich", "påminn mej": as typed in a hurry
        u"(?i)\\b(erin{1,2}ere? mich|erinner mich|remind me|påminn m(?:ig|ej))\\b|"
        "\\b(?:dich|du)\\b[^.!?\\n]{0,40}\\bmich\\b[^.!?\\n]{0,80}\\b(?:zu\\s++)?erinnern\\b|"
        "\\bdu\\s++(?:kan|kunde|skulle)\\s++påminna\\s++mig\\b"_s);
    return pattern;
}

const Regex& taskWord() {
    static const Regex pattern(u"\\b(aufgabe|aufgaben|to-?do|todo|task|uppgift|att göra)\\b"_s);
    return pattern;
}

const Regex& createVerb() {
    static const Regex pattern(
        u"\\b(erstell\\w*|leg\\w*|neue[nr]?|füg\\w*|setz\\w*|notier\\w*|create|add|new|make|skapa|lägg|ny|notera)\\b"_s);
    return pattern;
}

// Words that make a request when they stand in this order on one line: "add … to … list".
using WordsInOrder = std::vector<Regex>;

// The first of each word will do: when a line's first opening word has no rest after it, no
// later one has. So a long pasted line is read once, not once per opening word in it.
std::optional<qsizetype> startOnLine(const WordsInOrder& words, const QString& line) {
    std::optional<qsizetype> start;
    qsizetype from = 0;
    for (const Regex& word : words) {
        const std::optional<RegexMatch> match = word.firstMatch(line, from);
        if (!match)
            return std::nullopt;
        start = start.value_or(match->start);
        from = match->start + match->length;
    }
    return start;
}

// Where the earliest of the forms begins, in the whole text.
std::optional<qsizetype> startInOrder(const std::vector<WordsInOrder>& forms, const QString& text) {
    static const QRegularExpression lineBreak(u"[\\n\\v\\f\\r\\x{85}\\x{2028}\\x{2029}]"_s);
    qsizetype lineStart = 0;
    for (const QString& line : text.split(lineBreak)) {
        std::optional<qsizetype> first;
        for (const WordsInOrder& words : forms)
            first = earliest({first, startOnLine(words, line)});
        if (first)
            return lineStart + *first;
        lineStart += line.size() + 1;
    }
    return std::nullopt;
}

WordsInOrder inOrder(std::initializer_list<QString> patterns) {
    WordsInOrder words;
    for (const QString& pattern : patterns)
        words.emplace_back(pattern);
    return words;
}

std::optional<qsizetype> listedThingsStart(const QString& lowered);

// "Schreib Milch auf die Liste" puts it there; "Schreib Anna, was auf meiner Liste steht"
// names where something is.
std::optional<qsizetype> putOnListStart(const QString& lowered) {
    static const std::vector<WordsInOrder> forms{
        inOrder({u"\\b(setz\\w*|schreib\\w*|füg\\w*|pack\\w*)\\b"_s,
                 u"\\b(auf|zur|in)\\b(?!\\s+(der|meiner|deiner|seiner|ihrer|unserer|eurer)\\b)"_s, u"liste\\b"_s}),
        inOrder({u"\\b(add|put)\\b"_s, u"\\b(to|on)\\b"_s, u"\\blist\\b"_s}),
        // "Skriv upp mjölk på listan"; "Skriv ett mejl till Anna om inköpslistan" is a mail.
        inOrder({u"\\b(lägg|sätt|skriv\\s+upp)\\b"_s, u"\\b(på|till)\\b"_s, u"listan\\b"_s}),
    };
    // A verb of its own goes first: "Kaffee alle, setz ihn auf die Liste" asks from "setz".
    if (const std::optional<qsizetype> start = startInOrder(forms, lowered))
        return start;
    return listedThingsStart(lowered);
}

// "Milch auf die Liste", "Oh und Batterien auch noch auf die Einkaufsliste": the things a line
// without a verb puts on a list.
std::optional<qsizetype> listedThingsStart(const QString& lowered) {
    static const QRegularExpression lineBreak(u"[\\n\\v\\f\\r\\x{85}\\x{2028}\\x{2029}]"_s);
    qsizetype lineStart = 0;
    for (const QString& line : lowered.split(lineBreak)) {
        if (const std::optional<qsizetype> start = ClauseReader::listedThingsStart(line))
            return lineStart + *start;
        lineStart += line.size() + 1;
    }
    return std::nullopt;
}

// A day an event is put on: "on Friday", "auf den Freitag", "på fredag"; not "on Monday's meeting".
const QString placedDay =
    u"(?:den\\s++)?(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday|tomorrow|montag|dienstag|mittwoch|"
    "donnerstag|freitag|samstag|sonntag|morgen|übermorgen|måndag|tisdag|onsdag|torsdag|fredag|lördag|söndag)\\b(?!['’]s)"_s;

std::optional<qsizetype> newEventStart(const QString& lowered) {
    static const Regex phrase(
        u"\\bneue[nr]? (termin|eintrag|kalendereintrag)\\b|^\\s*termin\\s*:|\\bnew (event|appointment|meeting)\\b|"
        "\\b(ny|nytt) (händelse|möte|bokning)\\b|\\beintragen\\b|\\bin den kalender\\b|\\bin meinen kalender\\b|"
        "\\bschedule (a|an)\\b|\\bschedule (it|that|this)\\s*(?:[.!,]|$|(?:for|on|at|in|tomorrow|today|please)\\b)|"
        "\\bcreate (an? )?(event|appointment)\\b|\\blägg (in|till)\\b|"
        "\\bboka in\\b|\\bskapa (ett |en )?(möte|händelse)\\b|\\bi kalendern\\b|"
        // "Schedule lunch with Bob …", "Put the dentist in my calendar", "Block Saturday for yoga in my calendar"
        "(?:^|[.!?]\\s*+)(?:please\\s++)?schedule\\s++(?!for\\b)|"
        "\\b(?:put|add|enter|block|pencil|book)\\b[^.!?\\n]{0,60}\\b(?:in|on|into|to)\\s++(?:(?:my|the|our)\\s++)?calendar\\b|"
        // "Add the New Year's Eve party tomorrow at 8pm": a thing added on a day at a time
        "(?:^|[.!?]\\s*+)(?:please\\s++)?add\\s++(?:[^\\s.!?,;:]++\\s++){1,6}?(?:today|tomorrow|tonight|(?:on\\s++)?"
        "(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday))\\s++at\\s++\\d|"
        // "Put the dentist on Friday at 10", "Leg den Zahnarzt auf Freitag", "Lägg tandläkaren på fredag"
        "\\b(?:put|add)\\s++(?:[^\\s.!?,;:]++\\s++){0,4}?(?:on|for)\\s++"_s + placedDay + u"|"
        "\\b(?:leg|lege|setz|setze)\\s++(?:[^\\s.!?,;:]++\\s++){0,4}?auf\\s++"_s + placedDay + u"|"
        "\\b(?:lägg|sätt)\\s++(?:[^\\s.!?,;:]++\\s++){0,4}?på\\s++"_s + placedDay);
    static const std::vector<WordsInOrder> forms{
        inOrder({u"\\btrag(e|t)?\\b"_s, u"\\bein\\b"_s}),
        inOrder({u"\\bschreib\\w*\\b"_s, u"\\brein\\b"_s}),
        inOrder({u"termin\\b"_s, u"\\b(anlegen|erstellen|machen|speichern)\\b"_s}),
        inOrder({u"\\badd\\b"_s, u"\\bcalendar\\b"_s}),
    };
    return earliest({startOf(phrase, lowered), startInOrder(forms, lowered)});
}

const Regex& shortTaskListForm() {
    static const Regex pattern(
        u"^((und|and|och)\\s+)?((was ist mit|what about|hur är det med)\\s+)?((die|meine|the|my|mina)\\s+)?"
        "(aufgaben|to-?dos?|erinnerungen|tasks|reminders|uppgifter(na)?|påminnelser(na)?)$"_s);
    return pattern;
}

std::optional<qsizetype> taskListQuestionStart(const QString& lowered) {
    static const Regex phrase(u"\\bwhat'?s due\\b|\\bvad (ska|måste) jag göra\\b"_s);
    static const std::vector<WordsInOrder> forms{
        inOrder({u"\\b(welche|meine|offene|zeig\\w*|liste\\w*)\\b"_s, u"\\b(aufgaben|to-?dos?|erinnerungen)\\b"_s}),
        inOrder({u"\\bwas steht auf\\b"_s, u"liste\\b"_s}),
        inOrder({u"\\bwas ist\\b"_s, u"\\bfällig\\b"_s}),
        inOrder({u"\\bwas muss ich\\b"_s, u"\\b(noch|erledigen|machen)\\b"_s}),
        inOrder({u"\\b(my|open|show|list)\\b"_s, u"\\b(tasks|to-?dos|reminders)\\b"_s}),
        inOrder({u"\\bwhat'?s on\\b"_s, u"list\\b"_s}),
        inOrder({u"\\b(vilka|mina|visa)\\b"_s, u"\\b(uppgifter|påminnelser|att göra)\\b"_s}),
        // "Vad står på min att göra-lista?": a list named with its owner has no article.
        inOrder({u"\\bvad står på\\b"_s, u"listan?\\b"_s}),
    };
    return earliest({startOf(phrase, lowered), startInOrder(forms, lowered)});
}

// No step removes a task, but such a request is no call: "Remove call Bob from my list".
std::optional<qsizetype> removeTaskStart(const QString& lowered) {
    static const std::vector<WordsInOrder> forms{
        inOrder({u"\\b(lösch\\w*|entfern\\w*|streich\\w*|remove|delete|ta bort|radera|stryk)\\b"_s,
                 u"\\b(aufgabe|to-?do|task|uppgift\\w*|att göra|\\w*liste|list|\\w*listan)\\b"_s}),
    };
    return startInOrder(forms, lowered);
}

// The words that ask to call, text or mail someone; not an infinitive that is what to be
// reminded of ("komma ihåg att ringa Anna, påminn mig kl 9").
const Regex& addressWords() {
    static const Regex pattern(
        u"(?<!\\b(?:att|to|zu)\\s)\\b(ruf\\w*|call|ring\\w*|phone|telefonier\\w*|schreib\\w*|schick\\w*|send\\w*|write|skriv\\w*|text|"
        // "Tell Bob the report is done", "Sag Bob, der Bericht ist fertig" write it; "Tell Bob to
        // buy milk" asks Bob, not us.
        "tell(?!\\s++\\S++(?:\\s++\\S++)?\\s++to\\b)|sag|sage|säg|"
        "message|sms(:a)?|imessage|whatsapp|nachricht|skicka|e-?mail|mail|mejla?)\\b"_s);
    return pattern;
}

// The phrase starts a word: "schedule" is no "reschedule", while "kalender" still begins
// "Kalenderwoche".
bool beginsWordAt(const QString& lowered, const QString& phrase) {
    for (qsizetype at = lowered.indexOf(phrase); at >= 0; at = lowered.indexOf(phrase, at + 1))
        if (at == 0 || !lowered.at(at - 1).isLetterOrNumber())
            return true;
    return false;
}

// "Remind me what I have planned tomorrow" asks for the agenda.
bool asksToBeReminded(const QString& text) {
    return finds(remindMe(), text) && !ClauseReader::remindsOfPlans(text);
}

bool hasShortTaskListForm(const QString& lowered) {
    return shortTaskListForm().isValid() && shortTaskListForm().matchesWhole(TextFold::trimmed(lowered, u" ?.!"_s));
}

// Where the to-do form begins: at the put-on-list words, or the first of the task and
// create words.
std::optional<qsizetype> taskStart(const QString& lowered) {
    const std::optional<qsizetype> word = startOf(taskWord(), lowered);
    const std::optional<qsizetype> verb = startOf(createVerb(), lowered);
    return earliest({putOnListStart(lowered), word && verb ? earliest({word, verb}) : std::nullopt});
}

std::optional<qsizetype> taskListStart(const QString& lowered) {
    return hasShortTaskListForm(lowered) ? std::optional<qsizetype>(0) : taskListQuestionStart(lowered);
}

// Where the calendar request begins: its check-off, list, reminder, to-do, event or removal form.
std::optional<qsizetype> startOfCommand(const QString& text) {
    const QString t = TextFold::lower(text);
    const std::optional<CalendarParsing::CheckOff> checkOff = CalendarParsing::checkOff(text);
    return earliest({
        checkOff ? std::optional(checkOff->start) : std::nullopt,
        taskListQuestion(text) ? taskListStart(t) : std::nullopt,
        eventRequest(text) ? newEventStart(t) : std::nullopt,
        asksToBeReminded(text) ? startOf(remindMe(), text) : std::nullopt,
        taskRequest(text) ? taskStart(t) : std::nullopt,
        removeTaskStart(t),
    });
}

// A question about what is planned ("Vad har jag i kalendern idag?") whose "i kalendern"
// would otherwise read as "into the calendar".
bool asksWhatIsPlanned(const QString& lowered) {
    static const Regex questionForm(
        u"^\\s*(vad har jag|vad händer|vad står|vad hade jag|vad hände|vad stod|what do i have|what's on|what did i have|"
        "what was on|was habe ich|was hab ich|was hatte ich|was steht|was stehen|was stand|was standen|was liegt)\\b"_s);
    return finds(questionForm, lowered);
}

// A question about what is planned vetoes an event only when it is all the message asks:
// "Was steht heute an? Trag mir auch Yoga um 18 Uhr ein" still adds the event.
bool asksOnlyWhatIsPlanned(const QString& lowered) {
    if (!asksWhatIsPlanned(lowered))
        return false;
    const QStringList sentences = lowered.split(QRegularExpression(u"[?!]"_s), Qt::SkipEmptyParts);
    return std::none_of(sentences.begin(), sentences.end(), [&](const QString& sentence) {
        return newEventStart(sentence) && !asksWhatIsPlanned(sentence);
    });
}


// "Wie lehne ich ab?", "How do I survive the first days?", "Was soll ich anziehen?": a
// message whose own question asks for advice is no command to create or list anything.
bool asksForAdvice(const QString& text) {
    static const Regex advice(
        u"(?i)\\b(?:(?:wie|how|hur)\\s++(?:\\p{L}++\\s++){0,2}|(?:was|what|vad)\\s++(?:soll\\w*|should|ska|bör)\\s++)"
        "(?:ich|(?-i:I)|jag|man)\\b[^.!?\\n]*+\\?"_s);
    return finds(advice, text);
}

// "Erstelle eine Tabelle meiner offenen Aufgaben": a create verb whose object is a document
// word, before any task word, asks for a document, not a to-do.
bool createsADocument(const QString& lowered) {
    static const Regex document(
        u"\\b(?:erstell\\w*|mach\\w*|generier\\w*|schreib\\w*|create|make|write|skapa|gör|skriv)\\s++"
        "(?:(?:mir|me|mig|uns|us|bitte|please|snälla|eine?n?|a|an|en|ett|ny|nytt|new|neue?[nrs]?|kurze?[nrs]?)\\s++)*+"
        "(?:tabelle|table|tabell|pdf|brief|letter|brev|dokument|document)\\b"_s);
    const std::optional<qsizetype> object = startOf(document, lowered);
    const std::optional<qsizetype> task = startOf(taskWord(), lowered);
    return object && (!task || *object < *task);
}

bool completeRequest(const QString& text) {
    return CalendarParsing::completeTarget(text).has_value();
}

bool taskRequest(const QString& text) {
    const QString t = TextFold::lower(text);
    if (!putOnListStart(t) && !(finds(taskWord(), t) && finds(createVerb(), t) && !createsADocument(t)))
        return false;
    return !asksForAdvice(text) && !CalendarParsing::completeTarget(text);
}

bool reminderRequest(const QString& text) {
    return asksToBeReminded(text) || taskRequest(text);
}

bool eventRequest(const QString& text) {
    const QString t = TextFold::lower(text);
    if (!newEventStart(t) || asksToBeReminded(text) || asksOnlyWhatIsPlanned(t) || asksForAdvice(text))
        return false;
    return !taskRequest(text);
}

bool taskListQuestion(const QString& text) {
    if (completeRequest(text) || taskRequest(text) || asksForAdvice(text))
        return false;
    const QString t = TextFold::lower(text);
    return hasShortTaskListForm(t) || taskListQuestionStart(t).has_value();
}

// "Falls ich dir morgen nicht schreibe, …", "If I write the report tonight, …", "Wenn Anna mir
// schreibt, …": a condition, the user's own plan or another's, asks no one to be written to.
bool inCondition(const QString& lowered, qsizetype at) {
    static const Regex condition(
        u"(?:^|[.!?;:,\\n])\\s*+(?:(?:und|and|och|aber|but|men)\\s++)?(?:wenn|falls|sobald|bevor|nachdem|if|when|once|"
        "before|after|unless|om|ifall|när|innan|efter)\\s++[^.!?;:,\\n]*+$"_s);
    return finds(condition, lowered.left(at));
}

// The first word that asks to call, text or mail someone, outside conditions.
std::optional<qsizetype> addressStart(const QString& lowered) {
    for (const RegexMatch& match : addressWords().allMatches(lowered))
        if (!inCondition(lowered, match.start))
            return match.start;
    return std::nullopt;
}

bool calendarCommand(const QString& text) {
    const std::optional<qsizetype> start = startOfCommand(text);
    if (!start)
        return false;
    const std::optional<qsizetype> addressed = addressStart(TextFold::lower(text));
    return !addressed || *start <= *addressed;
}

// "Was hatte ich gestern?", "Was habe ich am 22.12.?", "Was habe ich von Montag bis Mittwoch?",
// "What is on tomorrow?": a question for nothing but what there is on the days it names, as "What
// did I have yesterday?" is; "Was habe ich dir gestern erzählt?", "Was habe ich am Dienstag gesagt?"
// and "What is on the menu today?" ask more.
bool asksWhatIsOnDays(const QString& lowered) {
    static const Regex question(
        u"\\b(?:was\\s++(?:habe|hab|hatte|hätte)\\s++ich|what\\s++is\\s++on)\\s++([^?!\\n]+)"_s);
    const std::optional<RegexMatch> match = question.firstMatch(lowered);
    return match && CalendarParsing::namesOnlyWhen(match->group(1));
}

bool agendaQuestion(const QString& text) {
    static const QStringList phrases{
        u"termine"_s,       u"termin "_s,      u"kalender"_s,        u"steht an"_s,       u"stehen an"_s,
        u"habe ich vor"_s,  u"hab ich vor"_s,  u"was ist los"_s,     u"appointments"_s,   u"calendar"_s,
        u"schedule"_s,      u"what's on"_s,    u"what do i have"_s,  u"agenda"_s,         u"möten"_s,
        u"kalendern"_s,     u"vad har jag"_s,  u"vad händer"_s,      u"vad står på"_s,    u"was liegt an"_s,
        u"was liegt heute an"_s, u"was liegt morgen an"_s,
        // the days gone by
        u"was war los"_s,   u"what did i have"_s, u"what was on"_s,  u"vad hade jag"_s,   u"vad hände"_s};
    static const Regex agendaForm(
        u"\\b(was steht|was stehen|was stand|was standen|was liegt|was lag|was habe ich|was hab ich|was hatte ich)\\b"
        "[^?]*\\b(an|vor)\\b|"
        // "Ich möchte wissen, was morgen ansteht", "… what I have on tomorrow", "… vad jag har för mig i dag"
        "\\bwas\\s++(?:ich\\s++)?(?:heute|morgen|übermorgen|am\\s++\\w+tag|diese\\s++woche)\\s++(?:so\\s++)?"
        "(?:ansteht|anstehen|vorhabe|vorhab)\\b|"
        "\\bwhat\\s++i\\s++have\\s++on\\s++(?:today|tomorrow|this\\s++week|on\\s++\\w+day)\\b|"
        "\\bwhat\\s++i\\s++have\\s++(?:planned|scheduled)\\b|"
        "\\bvad\\s++jag\\s++har\\s++för\\s++mig\\s++(?:i\\s*+morgon|i\\s*+dag|i\\s++kväll|på\\s++\\w+dag)\\b"_s);
    const QString t = TextFold::lower(text);
    const bool phrase = std::any_of(phrases.begin(), phrases.end(), [&](const QString& p) { return beginsWordAt(t, p); });
    if (!phrase && !finds(agendaForm, t) && !asksWhatIsOnDays(t))
        return false;
    if (asksToBeReminded(text) || taskRequest(text) || eventRequest(text) || asksForAdvice(text))
        return false;
    return !taskListQuestion(text);
}

}

bool isCompleteRequest(const QString& text) {
    return completeRequest(RequestReading::shortRequest(text));
}

bool isTaskRequest(const QString& text) {
    return taskRequest(RequestReading::shortRequest(text));
}

bool isReminderRequest(const QString& text) {
    return reminderRequest(RequestReading::shortRequest(text));
}

// "I have a dentist appointment on Monday at 10. Can you put it in?": "put it in" alone, closing
// the message, asks for an event where the message tells a day and an hour before it. Where it
// starts in the message.
std::optional<qsizetype> putToldAppointmentStart(const QString& text) {
    static const Regex putItIn(u"(?i)\\b(?:put|add|enter|pop)\\s++(?:it|that|this)\\s++in\\s*+(?:for\\s++me\\s*+)?"
                               "(?:,?\\s*+please\\s*+)?[.!?]?\\s*+$"_s);
    const RequestReading::Reading reading = RequestReading::read(text);
    const std::optional<RegexMatch> found = putItIn.firstMatch(reading.shortRequest);
    if (!found)
        return std::nullopt;
    const qsizetype start = reading.messagePosition(found->start);
    const QString before = text.left(start);
    if (!CalendarParsing::time(before) || !CalendarParsing::day(before, QDateTime::currentDateTime()))
        return std::nullopt;
    return start;
}

bool isEventRequest(const QString& text) {
    const QString request = RequestReading::shortRequest(text);
    return eventRequest(request) ||
           (putToldAppointmentStart(text) && !asksToBeReminded(request) && !taskRequest(request));
}

bool isTaskListQuestion(const QString& text) {
    return taskListQuestion(RequestReading::shortRequest(text));
}

bool isAgendaQuestion(const QString& text) {
    return agendaQuestion(RequestReading::shortRequest(text));
}

bool isCalendarCommand(const QString& text) {
    return calendarCommand(RequestReading::shortRequest(text)) || putToldAppointmentStart(text).has_value();
}

QString withoutPlacing(const QString& clause) {
    static const Regex placing(u"(?i)^\\s*+(?:put|leg|lege|setz|setze|lägg|sätt)\\s++|\\b(?:on|auf|på)\\s++(?="_s +
                               placedDay + u")"_s);
    return placing.replaceAll(clause, u" "_s);
}

std::optional<qsizetype> commandStart(const QString& text) {
    const RequestReading::Reading reading = RequestReading::read(text);
    const std::optional<qsizetype> start = startOfCommand(reading.shortRequest);
    return start ? std::optional(reading.messagePosition(*start)) : putToldAppointmentStart(text);
}

}
