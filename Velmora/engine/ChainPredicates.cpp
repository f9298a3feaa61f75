#include "engine/ChainPredicates.h"

#include "engine/AskedText.h"
#include "engine/MessageText.h"
#include "engine/RequestReading.h"
#include "engine/WeatherQuestion.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace ChainPredicates {

namespace {

const QSet<QString>& fillerWords() {
    static const QSet<QString> words{
        u"schreib"_s,  u"schreibe"_s, u"schreiben"_s, u"erstell"_s,  u"erstelle"_s, u"erstellen"_s, u"mach"_s,
        u"mache"_s,    u"machen"_s,   u"generier"_s,  u"generiere"_s, u"bitte"_s,   u"mir"_s,       u"uns"_s,
        u"eine"_s,     u"einen"_s,    u"ein"_s,       u"e"_s,        u"mail"_s,     u"email"_s,     u"e-mail"_s,
        u"mails"_s,    u"pdf"_s,      u"word"_s,      u"dokument"_s, u"datei"_s,    u"brief"_s,     u"tabelle"_s,
        u"an"_s,       u"als"_s,      u"für"_s,       u"neue"_s,     u"neuen"_s,    u"neues"_s,     u"kurze"_s,
        u"kurzen"_s,   u"doch"_s,     u"mal"_s,       u"jetzt"_s,    u"gib"_s,      u"write"_s,     u"create"_s,
        u"make"_s,     u"me"_s,       u"a"_s,         u"document"_s, u"letter"_s,   u"table"_s,     u"please"_s,
        u"to"_s,       u"for"_s,      u"new"_s,       u"skriv"_s,    u"skapa"_s,    u"gör"_s,       u"en"_s,
        u"ett"_s,      u"mejl"_s,     u"brev"_s,      u"tabell"_s,   u"till"_s,     u"åt"_s,        u"som"_s,
        u"nytt"_s,     u"ny"_s,       u"docx"_s,      u"csv"_s,      u"noch"_s,     u"nochmal"_s,   u"nochmals"_s,
        u"erneut"_s,   u"wieder"_s,   u"weitere"_s,   u"weiteren"_s, u"andere"_s,   u"anderen"_s,   u"zweite"_s,
        u"zweiten"_s,  u"kleine"_s,   u"kleinen"_s,   u"schnell"_s,  u"another"_s,  u"again"_s,     u"one"_s,
        u"more"_s,     u"other"_s,    u"second"_s,    u"short"_s,    u"quick"_s,    u"igen"_s,      u"annan"_s,
        u"andra"_s,    u"kort"_s,     u"snabbt"_s,    u"också"_s,    u"auch"_s,     u"also"_s,
    };
    return words;
}

// Whole words again, with the forms that still ask for outings: "Umgebungsvariable" and
// "utvecklingsomgivning" do not.
const QStringList& surroundingsPhrases() {
    static const QStringList phrases{
        u"umgebung"_s,     u"in der nähe"_s,   u"in der gegend"_s, u"in meiner stadt"_s, u"in meinem ort"_s,
        u"was unternehmen"_s, u"unternehmen kann"_s,
        u"ausflug"_s,      u"ausflüge"_s,      u"ausflugsziel"_s,  u"ausflugsziele"_s,   u"ausflugstipp"_s,
        u"ausflugstipps"_s, u"near me"_s,      u"nearby"_s,        u"around here"_s,     u"in my area"_s,
        u"things to do"_s, u"i närheten"_s,    u"i min stad"_s,      u"här i"_s,
        u"omgivning"_s,    u"omgivningen"_s,   u"utflykt"_s,      u"utflykter"_s,
        u"utflyktsmål"_s,
    };
    return phrases;
}

// "Bad news, my car broke down. What should I do?", "Der Zug fällt aus. Was soll ich tun?": a
// bare question what one should do, after telling what happened, asks advice about it.
bool asksAdviceAfterTelling(const QString& asked) {
    static const Regex advice(
        u"(?i)\\b(?:what\\s++should\\s++(?:i|we)\\s++do|was\\s++(?:soll|sollte|sollen|sollten)\\s++(?:ich|wir)\\s++"
        "(?:(?:jetzt|nun|bloß|denn|nur)\\s++)?(?:tun|machen)|vad\\s++(?:ska|skulle|bör)\\s++(?:jag|vi)\\s++göra)(?:\\s++(?:now|jetzt|nun|bloß|nu))?"
        "\\s*+[?.!]*+\\s*+$"_s);
    constexpr qsizetype toldWords = 3;
    const std::optional<RegexMatch> question = advice.firstMatch(asked);
    return question && MessageText::spaceWordCount(asked.left(question->start)) >= toldWords;
}

// "Was kann ich heute unternehmen?", "What can I do this weekend?", "Vad kan vi göra i helgen?":
// what to do asks for outings; "What can I do about a headache?", "Was kann ich heute Abend
// kochen?" and "Vad kan jag göra åt det?" ask something else.
bool asksWhatToDo(const QString& asked) {
    static const Regex whatToDo(
        u"(?i)\\bwas\\s++(?:kann|könnte|soll|sollte|können|könnten)\\s++(?:ich|man|wir)\\s++"
        "(?:(?!(?:gegen|dagegen|bei|dabei|für|dafür|mit|damit|wegen|daran)\\b)\\p{L}++\\s++){0,4}"
        "(?:unternehmen|machen|tun|anstellen|erleben|besichtigen|ansehen|anschauen)\\b|"
        "\\bwhat\\s++(?:can|could|should|shall)\\s++(?:i|we|one)\\s++do\\b"
        "(?=\\s*+(?:[?.!]|$)|\\s++(?:today|tonight|tomorrow|this|on|at|around|here|nearby|near|in|over)\\b)"
        "(?!\\s++in\\s++(?:excel|word|python|case|order)\\b)|"
        "\\bvad\\s++(?:kan|ska|skulle|kunde)\\s++(?:jag|vi|man)\\s++göra\\b"
        "(?!\\s++(?:åt|mot|med|för|om|när|annars)\\b)"_s);
    return whatToDo.matches(asked) && !asksAdviceAfterTelling(asked);
}

const QStringList& calculationWords() {
    static const QStringList words{
        u"wie viel"_s,   u"wieviel"_s,   u"summe"_s,      u"insgesamt"_s,  u"gesamt"_s,      u"durchschnitt"_s,
        u"mittel"_s,     u"teuerst"_s,   u"günstigst"_s,  u"billigst"_s,   u"höchst"_s,      u"niedrigst"_s,
        u"größt"_s,      u"kleinst"_s,   u"wie viele"_s,  u"wieviele"_s,   u"anzahl"_s,      u"maximum"_s,
        u"minimum"_s,    u"zähl"_s,      u"addier"_s,     u"rechne"_s,     u"how much"_s,    u"how many"_s,
        u"total"_s,      u"sum"_s,       u"average"_s,    u"most expensive"_s, u"cheapest"_s, u"highest"_s,
        u"lowest"_s,     u"largest"_s,   u"smallest"_s,   u"count"_s,      u"add up"_s,      u"calculate"_s,
        u"hur mycket"_s, u"hur många"_s, u"summa"_s,      u"totalt"_s,     u"sammanlagt"_s,  u"genomsnitt"_s,
        u"medel"_s,      u"dyraste"_s,   u"billigaste"_s, u"högsta"_s,     u"lägsta"_s,      u"största"_s,
        u"minsta"_s,     u"antal"_s,     u"räkna"_s,
    };
    return words;
}

const QStringList& dateAndTimePhrases() {
    static const QStringList phrases{
        u"wetter"_s,     u"welcher tag"_s, u"welches datum"_s, u"wie spät"_s,     u"uhrzeit"_s,       u"weather"_s,
        u"what day"_s,   u"which day"_s,   u"what date"_s,     u"what time"_s,    u"väder"_s,         u"vädret"_s,
        u"vilken dag"_s, u"vilket datum"_s, u"vad är klockan"_s, u"klockan"_s,
    };
    return phrases;
}

// Words that name no place where one could stand: articles, pronouns, little words, question
// words and the verbs of a weather question ("weather like", "wetter bitte", "väder nu").
const QSet<QString>& noPlaceWords() {
    static const QSet<QString> words{
        u"der"_s,   u"die"_s,   u"das"_s,    u"den"_s,   u"dem"_s,   u"des"_s,    u"ein"_s,    u"eine"_s,
        u"einen"_s, u"einem"_s, u"meiner"_s, u"meinem"_s, u"meine"_s, u"unserer"_s, u"unserem"_s, u"es"_s,
        u"ist"_s,   u"wird"_s,  u"gibt"_s,   u"wie"_s,   u"was"_s,   u"wo"_s,     u"bitte"_s,  u"aus"_s,
        u"mal"_s,   u"noch"_s,  u"dort"_s,   u"hier"_s,  u"so"_s,    u"sein"_s,   u"werden"_s, u"und"_s,
        u"the"_s,   u"a"_s,     u"an"_s,     u"my"_s,    u"our"_s,   u"it"_s,     u"is"_s,     u"be"_s,
        u"will"_s,  u"like"_s,  u"how"_s,    u"what"_s,  u"please"_s, u"there"_s, u"here"_s,   u"for"_s,
        u"in"_s,    u"at"_s,    u"this"_s,   u"next"_s,  u"that"_s,  u"and"_s,    u"of"_s,     u"forecast"_s,
        u"det"_s,   u"en"_s,    u"ett"_s,    u"min"_s,   u"mitt"_s,   u"vår"_s,    u"blir"_s,
        u"är"_s,    u"hur"_s,   u"vad"_s,    u"snälla"_s, u"där"_s,  u"här"_s,    u"och"_s,    u"i"_s,
        u"på"_s,    u"för"_s,   u"nästa"_s,  u"kommande"_s, u"nächste"_s, u"nächsten"_s, u"kommenden"_s,
        u"coming"_s, u"am"_s,   u"auf"_s,   u"bei"_s,   u"mit"_s,    u"von"_s,    u"vom"_s,
        u"zu"_s,    u"zum"_s,   u"zur"_s,    u"für"_s,   u"fürs"_s,  u"nach"_s,   u"über"_s,   u"um"_s,
        u"with"_s,  u"from"_s,  u"to"_s,     u"on"_s,    u"about"_s, u"over"_s,   u"till"_s,   u"med"_s,
        u"från"_s,  u"om"_s,    u"vid"_s,    u"av"_s,    u"hos"_s,   u"zwei"_s,   u"drei"_s,   u"two"_s,
        u"three"_s, u"few"_s,   u"couple"_s, u"två"_s,   u"tre"_s,   u"hause"_s,  u"zuhause"_s, u"home"_s,
        u"hemma"_s, u"büro"_s,  u"office"_s, u"work"_s,  u"arbeit"_s, u"jobbet"_s, u"dir"_s,   u"you"_s,
        u"dig"_s,   u"mir"_s,   u"me"_s,     u"mig"_s,   u"uns"_s,   u"us"_s,     u"oss"_s,    u"heiß"_s,
        u"kalt"_s,  u"warm"_s,  u"hot"_s,    u"cold"_s,  u"varmt"_s, u"kallt"_s,  u"aktuell"_s, u"current"_s,
        u"einer"_s, u"einigen"_s, u"etwa"_s, u"ungefähr"_s, u"around"_s, u"general"_s, u"allgemeinen"_s,
        u"früh"_s,  u"spät"_s,  u"morgens"_s, u"abends"_s, u"nachmittags"_s, u"early"_s, u"late"_s, u"tidigt"_s,
        u"diese"_s, u"dieses"_s, u"diesen"_s, u"übers"_s, u"denna"_s, u"detta"_s,
        // "Nice weather tomorrow?", "Bra väder i morgon?": how the weather is, not where
        u"nice"_s,  u"good"_s,  u"great"_s, u"lovely"_s, u"schönes"_s, u"schön"_s, u"gutes"_s,
        u"gut"_s,   u"schlechtes"_s, u"bra"_s, u"fint"_s, u"fin"_s,   u"dåligt"_s,  u"gott"_s,
    };
    return words;
}

// Words inside a place's name: "Neustadt an der Weinstraße", "Frankfurt am Main",
// "Stratford upon Avon".
const QSet<QString>& nameJoiners() {
    static const QSet<QString> words{u"an"_s, u"am"_s, u"der"_s, u"im"_s, u"in"_s, u"ob"_s, u"bei"_s, u"upon"_s,
                                     u"on"_s, u"de"_s, u"del"_s, u"la"_s, u"le"_s, u"sur"_s, u"en"_s};
    return words;
}

// The nouns that ask for a forecast, which a terse request puts right beside the place:
// "wetter münchen samstag", "weather dubrovnik saturday", "Krakau Wetter".
const QSet<QString>& forecastNouns() {
    static const QSet<QString> words{u"wetter"_s,        u"wetterbericht"_s, u"wettervorhersage"_s, u"vorhersage"_s,
                                     u"weather"_s,       u"forecast"_s,      u"väder"_s,            u"vädret"_s,
                                     u"väderprognos"_s,  u"prognos"_s,       u"temperatur"_s,       u"temperature"_s};
    return words;
}

const QStringList& placePrepositions() {
    static const QStringList words{u"in"_s, u"im"_s, u"für"_s, u"fürs"_s, u"bei"_s, u"nach"_s, u"auf"_s,
                                   u"at"_s, u"for"_s, u"i"_s, u"för"_s, u"på"_s};
    return words;
}

bool isNoPlace(const QString& word) {
    const QString lower = word.toLower();
    return WeatherQuestion::isTimeWord(lower) || noPlaceWords().contains(lower) || WeatherQuestion::isWeatherWord(lower) ||
           forecastNouns().contains(lower) || placePrepositions().contains(lower);
}

struct Word {
    QString text;
    qsizetype start = 0;
};

QList<Word> wordsOf(const QString& text) {
    static const Regex word(u"[\\p{L}][\\p{L}\\-]*+"_s);
    QList<Word> words;
    for (const RegexMatch& match : word.allMatches(text))
        words.append({match.text(), match.start});
    return words;
}

bool onlySpaceBetween(const QString& text, const Word& before, const Word& after) {
    const qsizetype from = before.start + before.text.size();
    return QStringView(text).sliced(from, after.start - from).trimmed().isEmpty();
}

bool isCapitalised(const QString& word) {
    return word.front().isUpper();
}

// Two words of one name: only space between them, or the full stop of a short capitalised
// abbreviation before ("St. Moritz", "Ft. Lauderdale").
bool joinedInName(const QString& text, const Word& before, const Word& after) {
    constexpr qsizetype longestAbbreviation = 3;
    if (onlySpaceBetween(text, before, after))
        return true;
    const qsizetype from = before.start + before.text.size();
    return QStringView(text).sliced(from, after.start - from).trimmed() == u"."_s &&
           before.text.size() <= longestAbbreviation && isCapitalised(before.text);
}

// A place's name from the word at `first`: capitalised words, with the little words that join
// them ("an der"), up to a time word. Each shorter name that ends in a capitalised word
// follows, so a search that does not know the whole still finds "Frankfurt" of "Frankfurt
// Flughafen".
QStringList namesFrom(const QString& text, const QList<Word>& words, qsizetype first) {
    constexpr qsizetype longestName = 5;
    QStringList names;
    qsizetype last = first;
    for (qsizetype i = first; i < words.size() && i < first + longestName; ++i) {
        if (i > first && !joinedInName(text, words[i - 1], words[i]))
            break;
        const QString& word = words[i].text;
        if (nameJoiners().contains(word) && i > first)
            continue;
        if (!isCapitalised(word) || isNoPlace(word))
            break;
        last = i;
    }
    for (qsizetype end = last; end >= first; --end)
        if (isCapitalised(words[end].text))
            names.append(text.mid(words[first].start, words[end].start + words[end].text.size() - words[first].start));
    return names;
}

bool startsSentence(const QString& text, const Word& word) {
    qsizetype i = word.start;
    while (i > 0 && text.at(i - 1).isSpace())
        --i;
    return i == 0 || u".!?:;\n"_s.contains(text.at(i - 1));
}

void addOnce(QStringList& list, const QStringList& names) {
    for (const QString& name : names)
        if (!list.contains(name, Qt::CaseInsensitive))
            list.append(name);
}

// The places the request itself names: after a preposition, in any case ("in zakopane",
// "i örebro"), or right beside the forecast noun of a terse request ("wetter münchen
// samstag", "Krakau Wetter morgen").
QStringList placesAsked(const QString& asked) {
    const QList<Word> words = wordsOf(asked);
    QStringList names;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const Word& next = words[i + 1];
        if (!placePrepositions().contains(words[i].text) || isNoPlace(next.text) ||
            !onlySpaceBetween(asked, words[i], next))
            continue;
        addOnce(names, isCapitalised(next.text) ? namesFrom(asked, words, i + 1) : QStringList{next.text});
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!forecastNouns().contains(words[i].text.toLower()))
            continue;
        qsizetype after = i + 1;
        while (after < words.size() && WeatherQuestion::isTimeWord(words[after].text.toLower()))
            ++after;
        if (after < words.size() && !isNoPlace(words[after].text))
            addOnce(names, {words[after].text});
        if (i > 0 && !isNoPlace(words[i - 1].text) && startsSentence(asked, words[i - 1]))
            addOnce(names, {words[i - 1].text});
    }
    return names;
}

// A question that points to a place named before it: "Wie wird dort das Wetter?"
bool pointsToPlace(const QString& asked) {
    static const QStringList pointers{u"dort"_s, u"hier"_s, u"there"_s, u"here"_s, u"där"_s, u"här"_s, u"dit"_s};
    return RequestReading::hasAnyWord(asked, pointers);
}

// "Ich fahre morgen nach München. Wie wird dort das Wetter?": a question without a place of its
// own asks about the one the user names around it, the last one first, never one inside a
// pasted or quoted text. Where the question points, "to" and "till" name it too ("I'm flying
// to London. Will it rain there?"), and so does a capitalised name with no preposition ("First
// Paris, then Edinburgh. How cold will it be there?"); otherwise they name people as often
// ("I talked to Anna").
QStringList placesTold(const QString& text) {
    static const QStringList staying{u"in"_s, u"im"_s, u"nach"_s, u"i"_s, u"på"_s};
    static const QStringList going{u"in"_s, u"im"_s, u"nach"_s, u"at"_s, u"to"_s, u"i"_s, u"till"_s, u"på"_s};
    const QString told = AskedText::told(text);
    const bool points = pointsToPlace(RequestReading::shortRequest(text));
    const QStringList& prepositions = points ? going : staying;
    const QList<Word> words = wordsOf(told);
    QStringList afterPreposition;
    QStringList bare;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i].text;
        if (!isCapitalised(word) || isNoPlace(word))
            continue;
        const bool afterOne = i > 0 && prepositions.contains(words[i - 1].text) &&
                              onlySpaceBetween(told, words[i - 1], words[i]);
        if (const QStringList names = afterOne ? namesFrom(told, words, i) : QStringList(); !names.isEmpty())
            afterPreposition.prepend(names.constFirst());
        else if (points && !startsSentence(told, words[i]))
            bare.prepend(word);
    }
    return afterPreposition + bare;
}

// A colon followed by more than a few characters carries the content itself.
bool hasContentAfterColon(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return false;
    return MessageText::length(TextFold::trimmed(text.mid(colon + 1), u" \t"_s)) > 3;
}

}

bool lacksContent(const QString& text, const std::optional<QString>& recipientName) {
    static const Regex mailAddress(u"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"_s);
    if (hasContentAfterColon(text))
        return false;
    QString working = u" "_s + MessageText::lowerCased(text) + u" "_s;
    working = mailAddress.replaceAll(working, u" "_s);
    if (recipientName && !recipientName->isEmpty())
        working.replace(MessageText::lowerCased(*recipientName), u" "_s);
    for (const QString& word : MessageText::letterWords(working)) {
        if (MessageText::length(word) >= 2 && !fillerWords().contains(word))
            return false;
    }
    return true;
}

bool isWeatherQuestion(const QString& text) {
    return WeatherQuestion::asks(text);
}

bool namesPlace(const QString& text) {
    static const Regex pattern(u"\\b(?:in|im|für|bei|nach|at|for|i|för|på)\\s+[A-ZÄÖÜÅ]"_s);
    return pattern.matches(RequestReading::shortRequest(text));
}

QStringList placeCandidates(const QString& text) {
    const QString asked = RequestReading::shortRequest(text);
    const QStringList named = pointsToPlace(asked) ? QStringList() : placesAsked(asked);
    return named.isEmpty() ? placesTold(text) : named;
}

std::optional<QString> namedPlace(const QString& text) {
    const QStringList candidates = placeCandidates(text);
    return candidates.isEmpty() ? std::nullopt : std::optional(candidates.first());
}

bool asksAboutSurroundings(const QString& text) {
    const QString asked = RequestReading::shortRequest(text);
    return RequestReading::hasAnyWord(asked, surroundingsPhrases()) || asksWhatToDo(asked);
}

bool isTableCalculation(const QString& text) {
    return MessageText::containsAny(MessageText::lowerCased(text), calculationWords());
}

bool skipsWeb(const QString& text) {
    const QString asked = MessageText::lowerCased(RequestReading::shortRequest(text));
    return isWeatherQuestion(text) || MessageText::containsAny(asked, dateAndTimePhrases());
}

}
