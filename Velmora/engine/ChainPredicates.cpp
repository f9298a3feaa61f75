#include "engine/ChainPredicates.h"

#include "engine/AskedText.h"
#include "engine/MessageText.h"
#include "engine/RequestReading.h"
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

// The weather words of the list as whole words, with the inflected forms and the compounds
// that still name the weather; "Windpocken", "Ukraine" and "missnöjd" only contain one.
const QStringList& weatherWords() {
    static const QStringList words{
        u"wetter"_s,     u"wetters"_s,     u"wetterbericht"_s, u"wettervorhersage"_s, u"wetteraussichten"_s,
        u"wetterlage"_s, u"wetterprognose"_s, u"unwetter"_s,
        u"regne"_s,      u"regnen"_s,      u"regnet"_s,      u"regen"_s,      u"regens"_s,    u"regnerisch"_s,
        u"regenwetter"_s, u"regenschauer"_s, u"regenjacke"_s, u"regenschirm"_s,
        u"schnee"_s,     u"schneefall"_s,  u"schneit"_s,     u"schneien"_s,   u"schneesturm"_s,
        u"sonnig"_s,     u"sonnige"_s,     u"sonniger"_s,    u"sonniges"_s,   u"sonnigen"_s,
        u"wind"_s,       u"windig"_s,      u"windstärke"_s,  u"sturm"_s,      u"stürmisch"_s, u"sturmwarnung"_s,
        u"gewitter"_s,   u"frost"_s,       u"glatteis"_s,    u"temperatur"_s, u"temperaturen"_s,
        u"weather"_s,    u"rain"_s,        u"rains"_s,       u"raining"_s,    u"rainy"_s,     u"snow"_s,
        u"snows"_s,      u"snowing"_s,     u"snowy"_s,       u"sunny"_s,      u"windy"_s,     u"storm"_s,
        u"storms"_s,     u"stormy"_s,      u"thunder"_s,     u"thunderstorm"_s, u"thunderstorms"_s,
        u"temperature"_s, u"temperatures"_s, u"forecast"_s,  u"umbrella"_s,
        u"väder"_s,      u"vädret"_s,      u"väderprognos"_s, u"regn"_s,      u"regnar"_s,    u"regna"_s,
        u"regnigt"_s,    u"snö"_s,         u"snön"_s,        u"snöa"_s,       u"snöar"_s,     u"sol"_s,
        u"soligt"_s,     u"blåsa"_s,       u"blåser"_s,      u"blåsigt"_s,    u"åska"_s,      u"åskan"_s,
        u"åskväder"_s,   u"halka"_s,       u"paraply"_s,
        u"sonne scheint"_s, u"wie warm"_s, u"wie kalt"_s, u"how warm"_s, u"how cold"_s, u"hur varmt"_s, u"hur kallt"_s,
    };
    return words;
}

// "Regenwahrscheinlichkeit", "Schneefallgrenze", "Unwetterwarnung", "väderprognosen",
// "snöstorm": a compound of a weather word and a part that names the weather. "Regenwald",
// "Schneewittchen" and "Regensburg" do not.
bool namesWeatherCompound(const QString& lower) {
    static const Regex compound(
        u"\\b(?:un)?(?:wetter|regen|schnee|väder|snö)(?:fall)?(?:wahrscheinlichkeit|risiko|gefahr|grenze|"
        "warnung(?:en)?|vorhersage[n]?|prognose[n]?|bericht(?:e)?|lage|aussichten|schauer|menge[n]?|höhe|sturm|"
        "stürme|front|radar|prognos(?:en)?|rapport(?:en)?|varning(?:en|ar)?|storm(?:en|ar)?|fall(?:et)?|läge(?:t)?|"
        "risk(?:en)?|chans(?:en)?|mängd(?:en)?)\\b"_s);
    return compound.matches(lower);
}

// An angle's degrees are no weather: "Wie viel Grad hat ein rechter Winkel?".
bool namesAnAngle(const QString& lower) {
    static const Regex angle(u"\\b(?:winkel\\w*|vinkel\\w*|angles?|dreieck\\w*|triangles?|triangel\\w*|kreis\\w*|"
                             "circles?|cirkel\\w*)\\b"_s);
    return angle.matches(lower);
}

// "Grad" and "grader" name the weather only as the degrees of the air: after an amount
// question or a number an air temperature can have, not an oven's 180 degrees or a "Grad"
// of anything else.
bool namesAirTemperature(const QString& lower) {
    static const Regex degrees(
        u"(?:\\b(?:wie\\s*viele?|hur\\s+många)|(?<![\\d.,])(\\d{1,3}))(?:[.,]\\d+)?\\s*(?:°\\s*)?(?:grad|grader)\\b"_s);
    constexpr int warmestAir = 60;
    for (const RegexMatch& match : degrees.allMatches(lower)) {
        if (match.group(1).isNull() || match.group(1).toInt() <= warmestAir)
            return true;
    }
    return false;
}

// Whole words again, with the forms that still ask for outings: "Umgebungsvariable" and
// "utvecklingsomgivning" do not.
const QStringList& surroundingsPhrases() {
    static const QStringList phrases{
        u"umgebung"_s,     u"in der nähe"_s,   u"in der gegend"_s, u"in meiner stadt"_s, u"in meinem ort"_s,
        u"was kann ich heute"_s, u"was kann man heute"_s, u"was unternehmen"_s, u"unternehmen kann"_s,
        u"ausflug"_s,      u"ausflüge"_s,      u"ausflugsziel"_s,  u"ausflugsziele"_s,   u"ausflugstipp"_s,
        u"ausflugstipps"_s, u"near me"_s,      u"nearby"_s,        u"around here"_s,     u"in my area"_s,
        u"things to do"_s, u"what can i do"_s, u"i närheten"_s,    u"i min stad"_s,      u"här i"_s,
        u"omgivning"_s,    u"omgivningen"_s,   u"vad kan jag göra"_s, u"utflykt"_s,      u"utflykter"_s,
        u"utflyktsmål"_s,
    };
    return phrases;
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

const QStringList& timeWordsThatAreNoPlace() {
    static const QStringList words{
        u"Wochenende"_s, u"Woche"_s, u"Zukunft"_s, u"Morgen"_s, u"Sommer"_s, u"Winter"_s, u"Weekend"_s, u"Week"_s,
    };
    return words;
}

const QString placeName = u"([A-ZÄÖÜÅ][\\p{L}\\-]+(?:\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+)?)"_s;

std::optional<QString> placeIn(const RegexMatch& match) {
    const QString place = match.group(1);
    if (MessageText::startsWithAny(place, timeWordsThatAreNoPlace()))
        return std::nullopt;
    return place;
}

// A question that points to a place named before it: "Wie wird dort das Wetter?"
bool pointsToPlace(const QString& asked) {
    static const QStringList pointers{u"dort"_s, u"hier"_s, u"there"_s, u"here"_s, u"där"_s, u"här"_s, u"dit"_s};
    return RequestReading::hasAnyWord(asked, pointers);
}

// "Ich fahre morgen nach München. Wie wird dort das Wetter?": a question without a place of its
// own asks about the one the user names around it, never one inside a pasted or quoted text.
// Where the question points, "to" and "till" name it too ("I'm flying to London. Will it rain
// there?"); otherwise they name people as often ("I talked to Anna").
std::optional<QString> placeTold(const QString& text) {
    static const Regex staying(u"\\b(?:in|im|nach|i|på)\\s+"_s + placeName);
    static const Regex going(u"\\b(?:in|im|nach|at|to|i|till|på)\\s+"_s + placeName);
    const QString told = AskedText::told(text);
    const Regex& pattern = pointsToPlace(RequestReading::shortRequest(text)) ? going : staying;
    std::optional<QString> last;
    for (const RegexMatch& match : pattern.allMatches(told))
        if (const std::optional<QString> place = placeIn(match))
            last = place;
    return last;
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
    const QString asked = MessageText::lowerCased(RequestReading::shortRequest(text));
    return RequestReading::hasAnyWord(asked, weatherWords()) || namesWeatherCompound(asked) ||
           (namesAirTemperature(asked) && !namesAnAngle(asked));
}

bool namesPlace(const QString& text) {
    static const Regex pattern(u"\\b(?:in|im|für|bei|nach|at|for|i|för|på)\\s+[A-ZÄÖÜÅ]"_s);
    return pattern.matches(RequestReading::shortRequest(text));
}

// The place the request names; for a request without one ("Wie wird dort das Wetter?") the
// place the user names around it ("Ich fahre morgen nach München."), never one in pasted or
// quoted text.
std::optional<QString> namedPlace(const QString& text) {
    static const Regex asked(u"\\b(?:in|im|für|bei|nach|at|for|i|för|på)\\s+"_s + placeName);
    if (const std::optional<RegexMatch> match = asked.firstMatch(RequestReading::shortRequest(text)))
        return placeIn(*match);
    return placeTold(text);
}

bool asksAboutSurroundings(const QString& text) {
    return RequestReading::hasAnyWord(RequestReading::shortRequest(text), surroundingsPhrases());
}

bool isTableCalculation(const QString& text) {
    return MessageText::containsAny(MessageText::lowerCased(text), calculationWords());
}

bool skipsWeb(const QString& text) {
    const QString asked = MessageText::lowerCased(RequestReading::shortRequest(text));
    return isWeatherQuestion(text) || MessageText::containsAny(asked, dateAndTimePhrases());
}

}
