#include "engine/WeatherQuestion.h"

#include "engine/MessageText.h"
#include "engine/QuoteMarks.h"
#include "engine/RequestReading.h"
#include "platform/text/Regex.h"
#include "platform/text/Sentences.h"

#include <QList>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace WeatherQuestion {

namespace {

// Words that ask for the weather wherever a question holds them: the forecast and its
// umbrella-free synonyms. "Wetter-App" is another word.
const QSet<QString>& forecastWords() {
    static const QSet<QString> words{
        u"wetter"_s,     u"wetters"_s,        u"wetterbericht"_s, u"wettervorhersage"_s, u"wetteraussichten"_s,
        u"wetterlage"_s, u"wetterprognose"_s, u"unwetter"_s,      u"weather"_s,          u"forecast"_s,
        u"väder"_s,      u"vädret"_s,         u"väderprognos"_s,
    };
    return words;
}

// Words that name the weather only beside a time, a place, "outside" or an impersonal "es",
// "it" or "det": "Gibt es heute Nebel?", "Will it rain?", but not "Snow White" or "Was ist Wind?".
const QSet<QString>& conditionWords() {
    static const QSet<QString> words{
        u"regne"_s,       u"regnen"_s,       u"regnet"_s,      u"regen"_s,       u"regens"_s,      u"regnerisch"_s,
        u"regenwetter"_s, u"regenschauer"_s, u"regenjacke"_s,  u"regenschirm"_s, u"nieselregen"_s, u"sprühregen"_s,
        u"platzregen"_s,  u"starkregen"_s,   u"dauerregen"_s,  u"schneeregen"_s, u"schnee"_s,      u"schneefall"_s,
        u"schneit"_s,     u"schneien"_s,     u"schneesturm"_s, u"sonnig"_s,      u"sonnige"_s,     u"sonniger"_s,
        u"sonniges"_s,    u"sonnigen"_s,     u"sonnenschein"_s, u"wind"_s,       u"windig"_s,      u"windstärke"_s,
        u"sturm"_s,       u"stürmisch"_s,    u"stürmt"_s,      u"sturmwarnung"_s, u"gewitter"_s,   u"frost"_s,
        u"glatteis"_s,    u"glätte"_s,       u"nebel"_s,       u"neblig"_s,      u"nebelig"_s,     u"niederschlag"_s,
        u"niederschläge"_s, u"bewölkt"_s,    u"wolkig"_s,      u"hitze"_s,       u"hitzewelle"_s,  u"kälte"_s,
        u"kältewelle"_s,  u"hagel"_s,        u"hagelt"_s,      u"graupel"_s,     u"temperatur"_s,  u"temperaturen"_s,
        u"rain"_s,        u"rains"_s,        u"raining"_s,     u"rainy"_s,       u"snow"_s,        u"snows"_s,
        u"snowing"_s,     u"snowy"_s,        u"sunny"_s,       u"sunshine"_s,    u"windy"_s,       u"storm"_s,
        u"storms"_s,      u"stormy"_s,       u"thunder"_s,     u"thunderstorm"_s, u"thunderstorms"_s, u"umbrella"_s,
        u"cloudy"_s,      u"clouds"_s,       u"overcast"_s,    u"fog"_s,         u"foggy"_s,       u"misty"_s,
        u"showers"_s,     u"heatwave"_s,     u"hail"_s,        u"drizzle"_s,     u"sleet"_s,       u"humid"_s,
        u"temperature"_s, u"temperatures"_s, u"regn"_s,        u"regnar"_s,      u"regna"_s,       u"regnigt"_s,
        u"snö"_s,         u"snön"_s,         u"snöa"_s,        u"snöar"_s,       u"sol"_s,         u"soligt"_s,
        u"solsken"_s,     u"blåsa"_s,        u"blåser"_s,      u"blåsigt"_s,     u"åska"_s,        u"åskan"_s,
        u"åskväder"_s,    u"halka"_s,        u"paraply"_s,     u"molnigt"_s,     u"mulet"_s,       u"dimma"_s,
        u"dimmigt"_s,     u"skurar"_s,       u"regnskurar"_s,  u"värmebölja"_s,  u"duggregn"_s,     u"solen"_s,
        u"gewittern"_s,   u"gewittert"_s,    u"stürmen"_s,     u"hageln"_s,      u"nieselt"_s,     u"nieseln"_s,
        u"friert"_s,      u"thundering"_s,   u"hailing"_s,     u"drizzling"_s,   u"pouring"_s,     u"åskar"_s,
        u"haglar"_s,      u"duggar"_s,       u"fryser"_s,
    };
    return words;
}

// The warmth of the air, said of "es", "it" or "det" at a time or place: "Wird es heute heiß?",
// "Is it cold outside?"; "Ist der Tee heiß?" is no weather.
const QSet<QString>& airWords() {
    static const QSet<QString> words{
        u"heiß"_s, u"heiss"_s, u"kalt"_s,  u"warm"_s,    u"kühl"_s,     u"eisig"_s, u"hot"_s,   u"cold"_s,
        u"cool"_s, u"chilly"_s, u"freezing"_s, u"varmt"_s, u"kallt"_s, u"hett"_s,  u"kyligt"_s, u"svalt"_s,
    };
    return words;
}

// Phrases that ask for the warmth or the sunshine, under the same condition as the condition words.
const QList<QStringList>& conditionPhrases() {
    static const QList<QStringList> phrases{
        {u"sonne"_s, u"scheint"_s}, {u"wie"_s, u"warm"_s},
        {u"wie"_s, u"kalt"_s},      {u"how"_s, u"warm"_s},  {u"how"_s, u"cold"_s},   {u"hur"_s, u"varmt"_s},
        {u"hur"_s, u"kallt"_s},     {u"heat"_s, u"wave"_s},
    };
    return phrases;
}

// Words of the weather beside which another weather word is no name: "Regen und Sonne".
const QSet<QString>& weatherKin() {
    static const QSet<QString> words{u"sonne"_s, u"wolken"_s, u"eis"_s, u"sun"_s, u"ice"_s, u"lightning"_s,
                                     u"moln"_s,  u"is"_s,     u"blitz"_s, u"blitze"_s};
    return words;
}

// "Regenwahrscheinlichkeit", "Schneefallgrenze", "Unwetterwarnung", "väderprognosen",
// "snöstorm": a compound of a weather word and a part that names the weather. "Regenwald",
// "Schneewittchen" and "Regensburg" do not.
bool isWeatherCompound(const QString& lower) {
    static const Regex compound(
        u"(?:un)?(?:wetter|regen|schnee|väder|snö)(?:fall)?(?:wahrscheinlichkeit|risiko|gefahr|grenze|"
        "warnung(?:en)?|vorhersage[n]?|prognose[n]?|bericht(?:e)?|lage|aussichten|schauer|menge[n]?|höhe|sturm|"
        "stürme|front|radar|prognos(?:en)?|rapport(?:en)?|varning(?:en|ar)?|storm(?:en|ar)?|fall(?:et)?|läge(?:t)?|"
        "risk(?:en)?|chans(?:en)?|mängd(?:en)?)"_s);
    return compound.matchesWhole(lower);
}

const QSet<QString>& timeWords() {
    static const QSet<QString> words{
        u"morgen"_s,   u"heute"_s,     u"übermorgen"_s, u"woche"_s,     u"wochenende"_s, u"zukunft"_s,
        u"sommer"_s,   u"winter"_s,    u"frühling"_s,   u"herbst"_s,    u"abend"_s,      u"nachmittag"_s,
        u"vormittag"_s, u"nacht"_s,    u"urlaub"_s,     u"montag"_s,    u"dienstag"_s,   u"mittwoch"_s,
        u"donnerstag"_s, u"freitag"_s, u"samstag"_s,    u"sonntag"_s,   u"januar"_s,     u"februar"_s,
        u"märz"_s,     u"april"_s,     u"mai"_s,        u"juni"_s,      u"juli"_s,       u"august"_s,
        u"september"_s, u"oktober"_s,  u"november"_s,   u"dezember"_s,  u"ostern"_s,     u"weihnachten"_s,
        u"tomorrow"_s, u"today"_s,     u"tonight"_s,    u"week"_s,      u"weekend"_s,    u"summer"_s,
        u"spring"_s,   u"autumn"_s,    u"fall"_s,       u"morning"_s,   u"afternoon"_s,  u"evening"_s,
        u"night"_s,    u"monday"_s,    u"tuesday"_s,    u"wednesday"_s, u"thursday"_s,   u"friday"_s,
        u"saturday"_s, u"sunday"_s,    u"january"_s,    u"february"_s,  u"march"_s,      u"may"_s,
        u"june"_s,     u"july"_s,      u"october"_s,    u"december"_s,  u"easter"_s,     u"christmas"_s,
        u"morgon"_s,   u"dag"_s,       u"idag"_s,       u"imorgon"_s,   u"kväll"_s,      u"ikväll"_s,
        u"helgen"_s,   u"helg"_s,      u"veckan"_s,     u"vecka"_s,     u"sommar"_s,     u"vinter"_s,
        u"eftermiddag"_s, u"natt"_s,   u"måndag"_s,     u"tisdag"_s,    u"onsdag"_s,     u"torsdag"_s,
        u"fredag"_s,   u"lördag"_s,    u"söndag"_s,     u"midsommar"_s, u"midsommarafton"_s, u"jul"_s,
        u"påsk"_s,     u"now"_s,       u"jetzt"_s,      u"nu"_s,        u"gerade"_s,    u"januari"_s,
        u"februari"_s, u"mars"_s,      u"maj"_s,        u"augusti"_s,
    };
    return words;
}

// Words beside the weather that still point to when or where: "später", "draußen", "dort".
const QSet<QString>& whenOrWhereWords() {
    static const QSet<QString> words{u"gleich"_s, u"nachher"_s, u"später"_s, u"bald"_s,   u"later"_s,
                                     u"soon"_s,   u"senare"_s,  u"snart"_s,  u"draußen"_s, u"draussen"_s,
                                     u"outside"_s, u"outdoors"_s, u"ute"_s,  u"utomhus"_s, u"dort"_s,
                                     u"there"_s,  u"där"_s,     u"dit"_s};
    return words;
}

// A message that speaks of the body or an illness: its temperatures are no weather.
bool namesTheBody(const QString& lower) {
    static const Regex body(
        u"\\b(?:fieber\\w*|fever\\w*|feber\\w*|körper\\w*|body|kropp\\w*|krank\\w*|sick|sjuk\\w*|arzt|ärztin|"
        "doctor|läkare|vården|vårdcentral\\w*|baby|babys|säugling\\w*|infant\\w*|bebis)\\b|"
        "\\b(?:hat|habe|har|has|have|had)\\s+\\d"_s);
    return body.matches(lower);
}

// An angle's degrees are no weather: "Wie viel Grad hat ein rechter Winkel?".
bool namesAnAngle(const QString& lower) {
    static const Regex angle(u"\\b(?:winkel\\w*|vinkel\\w*|angles?|dreieck\\w*|triangles?|triangel\\w*|kreis\\w*|"
                             "circles?|cirkel\\w*)\\b"_s);
    return angle.matches(lower);
}

// Questions whose answer is no forecast, whatever weather they name: what a word means or how
// it is said, who wrote something, why something is, and how one does something ("Wie wird man
// Meteorologe?", "How do I prepare for a storm?", "Hur förbereder man ett hus för storm?").
bool asksSomethingElse(const QString& keptWords) {
    static const Regex frames(
        u"\\b(?:was bedeute\\w*|bedeutet|bedeutung|was hei(?:ß|ss)t|was versteht man|what does\\b.*\\bmean|"
        "what is meant|meaning|vad betyder|betyder|betydelse|vad innebär|vad menas|unterschied zwischen|"
        "difference between|skillnad(?:en)? mellan|auf (?:englisch|deutsch|schwedisch)|in (?:english|german|swedish)|"
        "på (?:engelska|tyska|svenska)|übersetz\\w*|translat\\w*|översätt\\w*|"
        "wer hat\\b.*\\b(?:geschrieben|erfunden|komponiert|gemalt|gesungen|gedreht|verfasst)|"
        "who (?:wrote|invented|composed|painted|sang|directed)|written by|"
        "vem (?:skrev|har skrivit|uppfann|komponerade|målade)|warum|wieso|weshalb|why|varför|what causes|"
        "was verursacht|wie entsteh\\w*|wodurch entsteh\\w*|vad orsakar|hur uppstår|how (?:do|does) \\w+ form|"
        "wie \\w+ (?:man|ich|wir)|how (?:do|does|can|could|should|would|did) (?:i|you|we|people|one|kids|children)|"
        "how to|hur \\w+ (?:man|jag|vi))\\b"_s);
    // "Erzähl mir einen Witz über das Wetter", "a poem about the rain": the weather as the topic
    // of something to write is the model's.
    static const Regex storyAbout(
        u"\\b(?:witze?|gedichte?|geschichten?|lieder|lied|märchen|reime?|jokes?|poems?|stor(?:y|ies)|songs?|limericks?|"
        "haikus?|skämt|dikter|dikt|berättelser?|sagor|saga|sånger|sång)\\s++(?:\\p{L}++\\s++)?(?:über|about|on|om|vom|zum)\\b"_s);
    return frames.matches(keptWords) || storyAbout.matches(keptWords);
}

// "Wie war das Wetter gestern?", "Did it rain yesterday?": a day gone by is in no forecast;
// "Wird es morgen so kalt wie gestern?" still asks one.
bool asksOnlyOfDaysGoneBy(const QString& keptWords) {
    static const Regex past(u"\\b(?:gestern|vorgestern|yesterday|igår|i\\s++går|förrgår|i\\s++förrgår)\\b"_s);
    static const Regex coming(
        u"\\b(?:heute|morgen|übermorgen|today|tonight|tomorrow|idag|i\\s++dag|ikväll|i\\s++kväll|imorgon|"
        "i\\s++morgon|övermorgon)\\b"_s);
    return past.matches(keptWords) && !coming.matches(keptWords);
}

struct Token {
    QString word;  // as written
    QString lower;
    bool afterBreak = false;  // a comma, colon or bracket stands right before it
};

// A stretch of a sentence between two dashes, or the whole of it.
struct Part {
    QString lower;
    QList<Token> tokens;
    bool question = false;  // the stretch the question mark closes
};

QList<Token> tokensOf(const QString& text) {
    static const Regex word(u"[\\p{L}\\p{N}]+(?:-[\\p{L}\\p{N}]+)*"_s);
    QList<Token> tokens;
    qsizetype end = 0;
    for (const RegexMatch& match : word.allMatches(text)) {
        const QStringView between = QStringView(text).sliced(end, match.start - end);
        const bool afterBreak = between.contains(u',') || between.contains(u':') || between.contains(u'(');
        tokens.append({match.text(), MessageText::lowerCased(match.text()), afterBreak});
        end = match.start + match.length;
    }
    return tokens;
}

Part partOf(const QString& text, bool question) {
    // "5°" reads as "5 Grad".
    QString spelled = text;
    spelled.replace(u'°', u" grad "_s);
    spelled.replace(u'’', u'\'');
    return Part{MessageText::lowerCased(spelled).trimmed(), tokensOf(spelled), question};
}

// Sentences end at ".", "!", "?", ";" before a space and at a line break (a full stop where it
// ends a sentence, not after "St." or "Dr."); a spaced dash or a
// comma before a question word parts a sentence ("The forecast says snow tomorrow – is it safe to
// drive?"): the question mark closes only the last part.
QList<Part> partsOf(const QString& asked) {
    static const Regex sentenceEnd(u"[.!?;…]+(?=\\s|$)|\\n"_s);
    // "Es soll morgen regnen, was kann ich mit den Kindern machen?": the question after the
    // comma is its own part.
    static const Regex dash(u"\\s[–—-]\\s|,\\s*(?=(?i:was|wie|wo|warum|welche\\w*|what|how|where|which|why|"
                            "vad|hur|var|varför|vilk\\w*)\\b)"_s);
    QList<Part> parts;
    qsizetype from = 0;
    const auto addSentence = [&](qsizetype to) {
        const QString sentence = asked.mid(from, to - from);
        const bool question = sentence.contains(u'?');
        const QStringList pieces = dash.split(sentence);
        for (qsizetype i = 0; i < pieces.size(); ++i)
            parts.append(partOf(pieces[i], question && i == pieces.size() - 1));
    };
    // "Wie ist das Wetter in St. Moritz?": a full stop after an abbreviation ends nothing.
    const QList<qsizetype> ends = Sentences::ends(asked);
    for (const RegexMatch& end : sentenceEnd.allMatches(asked)) {
        if (end.text() == u"."_s && !ends.contains(end.start))
            continue;
        addSentence(end.start + end.length);
        from = end.start + end.length;
    }
    if (from < asked.size())
        addSentence(asked.size());
    return parts;
}

// A quoted single word inside a question is the user's own word in scare quotes: "Wie wird das
// „Wetter“ morgen?". The request leaves the quote marks and blanks the word; it is put back.
QString withScareQuotedWords(const QString& message, QString asked) {
    static const Regex singleWord(u"[\\p{L}\\-]+"_s);
    constexpr qsizetype longestWord = 40;
    if (asked.size() != message.size())
        return asked;
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QString closers = QuoteMarks::closersOf(message.at(i));
        if (closers.isEmpty() || asked.at(i) != message.at(i) || !QuoteMarks::opensAt(message, i))
            continue;
        qsizetype close = i + 1;
        while (close < message.size() && close - i <= longestWord && !closers.contains(message.at(close)))
            ++close;
        if (close >= message.size() || !closers.contains(message.at(close)) || asked.at(close) != message.at(close))
            continue;
        const QString word = message.mid(i + 1, close - i - 1);
        if (!singleWord.matchesWhole(word))
            continue;
        asked.replace(i + 1, word.size(), word);
        asked[i] = u' ';
        asked[close] = u' ';
        i = close;
    }
    return asked;
}

// Opens with what asks: a question word, a wish to know, a command to tell or show.
bool opensAsking(const Part& part) {
    static const QSet<QString> questionWords{
        u"wie"_s,   u"was"_s,    u"wann"_s,  u"wo"_s,     u"wird"_s,   u"werden"_s, u"gibt"_s,  u"regnet"_s,
        u"schneit"_s, u"ist"_s,  u"sind"_s,  u"kommt"_s,  u"brauche"_s, u"braucht"_s, u"ob"_s,  u"scheint"_s,
        u"how"_s,   u"what"_s,   u"when"_s,  u"where"_s,  u"will"_s,   u"is"_s,     u"are"_s,   u"does"_s,
        u"do"_s,    u"any"_s,    u"should"_s, u"hur"_s,   u"vad"_s,    u"när"_s,    u"var"_s,   u"blir"_s,
        u"kommer"_s, u"regnar"_s, u"snöar"_s, u"finns"_s, u"är"_s,     u"behöver"_s, u"ska"_s,  u"blåser"_s,
    };
    static const Regex wish(
        u"^(?:ich (?:möchte|will|würde gerne?|wüsste gerne?) (?:wissen|erfahren)|(?:sag|sagt|zeig|gib) (?:mir|uns)|"
        "schau|prüf|check|tell me|show me|give me|let me know|look up|i'?d like to know|i would like to know|"
        "i want to know|i wonder|i was wondering|i'?m wondering|berätta|visa|kolla|ge mig|jag undrar|jag vill veta|"
        "jag skulle vilja veta|kannst du|könntest du|can you|could you|kan du|skulle du|bitte|please|snälla)\\b"_s);
    return (!part.tokens.isEmpty() && questionWords.contains(part.tokens.first().lower)) || wish.matches(part.lower);
}

// A request of a few words without a verb: "Wetter in Garmisch-Partenkirchen", "Väder i Malmö".
bool isTerse(const Part& part) {
    // The English "I" is written with a capital; the Swedish "i" is "in".
    static const QSet<QString> speakers{u"ich"_s, u"du"_s,  u"er"_s,  u"sie"_s, u"es"_s,  u"wir"_s, u"ihr"_s,
                                        u"man"_s, u"I"_s,   u"you"_s, u"he"_s,  u"she"_s, u"it"_s,  u"we"_s,
                                        u"they"_s, u"jag"_s, u"han"_s, u"hon"_s, u"det"_s, u"vi"_s,  u"ni"_s};
    static const QSet<QString> verbs{
        u"ist"_s,  u"sind"_s, u"war"_s,   u"waren"_s, u"hat"_s,   u"hatte"_s, u"haben"_s, u"habe"_s,  u"wird"_s,
        u"werden"_s, u"wurde"_s, u"soll"_s, u"kommt"_s, u"gibt"_s, u"gab"_s,  u"sagt"_s,  u"sagte"_s, u"meldet"_s,
        u"is"_s,   u"are"_s,  u"was"_s,   u"were"_s,  u"has"_s,   u"have"_s,  u"had"_s,   u"will"_s,  u"says"_s,
        u"said"_s, u"looks"_s, u"seems"_s, u"är"_s,   u"var"_s,   u"har"_s,   u"hade"_s,  u"blir"_s,  u"blev"_s,
        u"ska"_s,  u"kommer"_s, u"säger"_s, u"sa"_s,  u"sade"_s,  u"verkar"_s,
        // The weather's own verbs state it: "Morgen scheint die Sonne, ich freu mich!"
        u"scheint"_s, u"regnet"_s, u"schneit"_s, u"stürmt"_s, u"shines"_s, u"rains"_s, u"snows"_s,
        u"skiner"_s, u"regnar"_s, u"snöar"_s,
    };
    constexpr qsizetype mostWords = 8;
    if (part.tokens.size() > mostWords)
        return false;
    return std::none_of(part.tokens.cbegin(), part.tokens.cend(), [](const Token& token) {
        return speakers.contains(token.lower == u"i"_s ? token.word : token.lower) || verbs.contains(token.lower);
    });
}

bool partAsks(const Part& part) {
    return part.question || opensAsking(part) || isTerse(part);
}

// Conditions and reasons are no question: "Wenn es morgen regnet, …", "If it rains tomorrow the
// barbecue is off", "Om det regnar i morgon …", "What do snails do when it rains?". "I wonder if
// it will snow", "Jag undrar om det blir regn" and "Tell me when it rains" ask whether.
QList<bool> conditionMask(const QList<Token>& tokens) {
    static const QSet<QString> always{u"wenn"_s, u"falls"_s, u"sofern"_s, u"weil"_s, u"ifall"_s,
                                      u"eftersom"_s, u"because"_s, u"unless"_s};
    static const QSet<QString> unlessAsked{u"if"_s, u"when"_s, u"när"_s, u"om"_s};
    static const QSet<QString> asking{u"know"_s, u"wonder"_s, u"wondering"_s, u"wondered"_s, u"ask"_s,
                                      u"asking"_s, u"see"_s,   u"check"_s,    u"sure"_s,     u"tell"_s,
                                      u"me"_s,    u"out"_s,    u"idea"_s,     u"curious"_s,  u"undrar"_s,
                                      u"undra"_s, u"veta"_s,   u"vet"_s,      u"fråga"_s,    u"frågar"_s,
                                      u"kolla"_s, u"se"_s,     u"berätta"_s,  u"säga"_s,     u"säg"_s};
    static const QSet<QString> subjects{u"det"_s, u"man"_s, u"jag"_s, u"vi"_s, u"du"_s, u"ni"_s, u"han"_s, u"hon"_s};
    QList<bool> inCondition(tokens.size(), false);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& word = tokens[i].lower;
        const bool asked = i > 0 && asking.contains(tokens[i - 1].lower);
        bool opens = always.contains(word) || (unlessAsked.contains(word) && !asked);
        if (word == u"om"_s)
            opens = opens && i + 1 < tokens.size() && subjects.contains(tokens[i + 1].lower);
        if ((word == u"when"_s || word == u"när"_s) && i == 0)
            opens = false;
        if (!opens)
            continue;
        for (qsizetype j = i; j < tokens.size() && (j == i || !tokens[j].afterBreak); ++j)
            inCondition[j] = true;
    }
    return inCondition;
}

enum class Kind { forecast, condition, air };

struct Term {
    qsizetype at = 0;  // the token it begins with
    Kind kind = Kind::condition;
    bool temperature = false;  // a temperature, which the body has too
};

bool isNumber(const QString& word) {
    return !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
}

// "5 Grad", "wie viel Grad", "hur många grader": degrees an air temperature can have.
std::optional<qsizetype> degreesAt(const QList<Token>& tokens, qsizetype i) {
    static const QSet<QString> degrees{u"grad"_s, u"grader"_s, u"degrees"_s};
    static const QSet<QString> amounts{u"viel"_s, u"viele"_s, u"många"_s, u"many"_s};
    constexpr int warmestAir = 60;
    if (i == 0 || !degrees.contains(tokens[i].lower))
        return std::nullopt;
    qsizetype number = i - 1;
    // "37,8 Grad": the whole degrees stand before the comma.
    if (number > 0 && tokens[number].afterBreak && isNumber(tokens[number].lower) && isNumber(tokens[number - 1].lower))
        --number;
    if (amounts.contains(tokens[number].lower))
        return number;
    if (isNumber(tokens[number].lower) && tokens[number].lower.toInt() <= warmestAir)
        return number;
    return std::nullopt;
}

// "blåsa upp en ballong", "blåsa ut ljusen": to blow something, not the wind.
bool blowsSomething(const QList<Token>& tokens, qsizetype i) {
    static const QSet<QString> particles{u"upp"_s, u"ut"_s, u"i"_s, u"på"_s, u"bort"_s, u"av"_s, u"liv"_s, u"nytt"_s};
    return (tokens[i].lower == u"blåsa"_s || tokens[i].lower == u"blåser"_s) && i + 1 < tokens.size() &&
           particles.contains(tokens[i + 1].lower);
}

// "Scheint morgen die Sonne?": the sun shines with a few words between.
std::optional<qsizetype> sunshineAt(const QList<Token>& tokens, qsizetype i) {
    constexpr qsizetype widest = 3;
    if (tokens[i].lower != u"scheint"_s)
        return std::nullopt;
    for (qsizetype j = i + 1; j < tokens.size() && j - i <= widest; ++j)
        if (tokens[j].lower == u"sonne"_s)
            return i;
    return std::nullopt;
}

std::optional<qsizetype> phraseAt(const QList<Token>& tokens, qsizetype i) {
    for (const QStringList& phrase : conditionPhrases()) {
        if (i + phrase.size() > tokens.size())
            continue;
        bool same = true;
        for (qsizetype k = 0; k < phrase.size() && same; ++k)
            same = tokens[i + k].lower == phrase[k];
        if (same)
            return i;
    }
    return std::nullopt;
}

QList<Term> termsOf(const QList<Token>& tokens) {
    static const QSet<QString> temperatures{u"temperatur"_s, u"temperaturen"_s, u"temperature"_s, u"temperatures"_s};
    QList<Term> terms;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& word = tokens[i].lower;
        if (forecastWords().contains(word) || isWeatherCompound(word))
            terms.append({i, Kind::forecast});
        else if (conditionWords().contains(word) && !blowsSomething(tokens, i))
            terms.append({i, Kind::condition, temperatures.contains(word)});
        else if (airWords().contains(word))
            terms.append({i, Kind::air, true});
        else if (const std::optional<qsizetype> phrase = phraseAt(tokens, i))
            terms.append({*phrase, Kind::condition, true});
        else if (const std::optional<qsizetype> sunshine = sunshineAt(tokens, i))
            terms.append({*sunshine, Kind::condition});
        else if (const std::optional<qsizetype> number = degreesAt(tokens, i))
            terms.append({*number, Kind::condition, true});
    }
    return terms;
}

// The weather as the circumstance of another question: "bei 5 Grad und Nieselregen", "on a
// rainy day", "in the rain", "i regn". Articles, numbers and other weather words may stand
// between the preposition and the weather.
bool isCircumstance(const QList<Token>& tokens, qsizetype at) {
    static const QSet<QString> prepositions{u"bei"_s, u"beim"_s, u"im"_s, u"in"_s, u"unter"_s, u"trotz"_s,
                                            u"während"_s, u"nach"_s, u"at"_s, u"on"_s, u"during"_s,
                                            u"despite"_s, u"after"_s, u"under"_s, u"vid"_s, u"i"_s,
                                            u"trots"_s, u"efter"_s};
    static const QSet<QString> between{
        u"der"_s,   u"die"_s,   u"das"_s,    u"dem"_s,   u"den"_s,    u"des"_s,    u"ein"_s,   u"einem"_s,
        u"einer"_s, u"diesem"_s, u"solchem"_s, u"so"_s,  u"welcher"_s, u"welchem"_s, u"the"_s, u"a"_s,
        u"an"_s,    u"this"_s,  u"such"_s,   u"what"_s,  u"which"_s,  u"det"_s,    u"en"_s,    u"ett"_s,
        u"sånt"_s,  u"sådant"_s, u"vilken"_s, u"vilket"_s, u"und"_s,  u"oder"_s,   u"and"_s,   u"or"_s,
        u"och"_s,   u"eller"_s, u"grad"_s,   u"grader"_s, u"degrees"_s, u"minus"_s, u"plus"_s, u"leichtem"_s,
        u"starkem"_s, u"gutem"_s, u"schönem"_s, u"schlechtem"_s, u"heavy"_s, u"light"_s, u"nice"_s, u"bad"_s,
        u"good"_s,  u"dåligt"_s, u"fint"_s,  u"kraftigt"_s,
    };
    constexpr int farthest = 5;
    for (qsizetype j = at - 1; j >= 0 && at - j <= farthest && !tokens[j + 1].afterBreak; --j) {
        const QString& word = tokens[j].lower;
        if (prepositions.contains(word))
            return true;
        const bool weather = conditionWords().contains(word) || airWords().contains(word);
        if (!between.contains(word) && !isNumber(word) && !weather)
            return false;
    }
    return false;
}

bool isCapitalised(const Token& token) {
    return token.word.front().isUpper();
}

// German writes every noun with a capital; a capital tells a name only in the other languages.
bool isGerman(const QList<Token>& tokens) {
    static const QSet<QString> words{u"der"_s, u"das"_s,  u"und"_s, u"ist"_s, u"es"_s,    u"gibt"_s, u"wird"_s,
                                     u"ich"_s, u"wie"_s,  u"wer"_s, u"ein"_s, u"eine"_s,  u"den"_s,  u"dem"_s,
                                     u"nicht"_s, u"mit"_s, u"bei"_s, u"im"_s, u"auf"_s,   u"sind"_s, u"gab"_s};
    return std::any_of(tokens.cbegin(), tokens.cend(), [](const Token& token) { return words.contains(token.lower); });
}

// A weather word inside a name: "Snow White", "Rain Man", "Sturm und Drang".
bool isName(const QList<Token>& tokens, const Term& term) {
    const qsizetype i = term.at;
    if (term.kind == Kind::forecast || i == 0 || !isCapitalised(tokens[i]))
        return false;
    const auto namesOther = [&](qsizetype j) {
        return j < tokens.size() && isCapitalised(tokens[j]) && !timeWords().contains(tokens[j].lower) &&
               !conditionWords().contains(tokens[j].lower) && !weatherKin().contains(tokens[j].lower);
    };
    static const QSet<QString> joiners{u"und"_s, u"and"_s, u"och"_s};
    static const QSet<QString> genitives{u"der"_s, u"des"_s};
    if (!isGerman(tokens) && namesOther(i + 1))
        return true;
    // "Sturm der Liebe", "Regen des Glücks": a title.
    if (i + 2 < tokens.size() && genitives.contains(tokens[i + 1].lower) && namesOther(i + 2))
        return true;
    return i + 2 < tokens.size() && joiners.contains(tokens[i + 1].lower) && namesOther(i + 2);
}

// Seasons, months and the future are the climate's times, not a forecast's: "What causes
// thunderstorms in summer?".
bool isForecastTime(const QString& word) {
    static const QSet<QString> climateTimes{
        u"sommer"_s,  u"winter"_s,  u"frühling"_s, u"herbst"_s,  u"summer"_s,    u"spring"_s,   u"autumn"_s,
        u"fall"_s,    u"sommar"_s,  u"vinter"_s,   u"urlaub"_s,  u"zukunft"_s,   u"januar"_s,   u"februar"_s,
        u"märz"_s,    u"april"_s,   u"mai"_s,      u"juni"_s,    u"juli"_s,      u"august"_s,   u"september"_s,
        u"oktober"_s, u"november"_s, u"dezember"_s, u"january"_s, u"february"_s, u"march"_s,    u"may"_s,
        u"june"_s,    u"july"_s,    u"october"_s,  u"december"_s, u"januari"_s, u"februari"_s, u"mars"_s,
        u"maj"_s,     u"augusti"_s,
    };
    return timeWords().contains(word) && !climateTimes.contains(word);
}

// Whether to take rain gear asks about the day's weather: "Brauche ich einen Regenschirm?",
// "Do I need an umbrella?"; "Wo kaufe ich einen Regenschirm?" does not.
bool asksWhetherNeeded(const QString& keptWords) {
    static const Regex need(
        u"\\b(?:brauch\\w* ich|do i need|will i need|should i (?:take|bring)|behöver jag|ska jag ta med mig)\\b"_s);
    return need.matches(keptWords);
}

// When or where the part asks: a forecast's time, a place after a preposition, "outside", "there".
bool hasTimeOrPlace(const QList<Token>& tokens, const QList<bool>& inCondition) {
    static const QSet<QString> placePrepositions{u"in"_s, u"im"_s, u"auf"_s, u"at"_s, u"i"_s, u"på"_s,
                                                 u"för"_s, u"für"_s, u"for"_s, u"nach"_s};
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (inCondition[i])
            continue;
        const QString& word = tokens[i].lower;
        if (isForecastTime(word) || whenOrWhereWords().contains(word))
            return true;
        if (!placePrepositions.contains(word) || i + 1 >= tokens.size())
            continue;
        const qsizetype next = tokens[i + 1].lower == u"the"_s ? i + 2 : i + 1;
        if (next < tokens.size() && isCapitalised(tokens[next]) && !inCondition[next])
            return true;
    }
    return false;
}

// The impersonal "es", "it", "det" of the weather, close to the word in the same clause:
// "Regnet es?", "Is it going to rain?", "How hot will it get?", "Blir det regn?"; not "Stimmt es,
// dass Regen gut für die Haut ist?".
bool saidOfTheWeather(const QList<Token>& tokens, qsizetype at) {
    static const QSet<QString> impersonal{u"es"_s, u"it"_s, u"det"_s};
    constexpr qsizetype farthestBefore = 4;
    constexpr qsizetype farthestAfter = 3;
    for (qsizetype k = at + 1; k < tokens.size() && k - at <= farthestAfter && !tokens[k].afterBreak; ++k)
        if (impersonal.contains(tokens[k].lower))
            return true;
    for (qsizetype k = at - 1; k >= 0 && at - k <= farthestBefore && !tokens[k + 1].afterBreak; --k)
        if (impersonal.contains(tokens[k].lower))
            return true;
    return false;
}

bool termAsks(const QList<Token>& tokens, const Term& term, bool timeOrPlace) {
    switch (term.kind) {
    case Kind::forecast:
        return true;
    case Kind::condition:
        return timeOrPlace || saidOfTheWeather(tokens, term.at);
    case Kind::air:
        return timeOrPlace && saidOfTheWeather(tokens, term.at);
    }
    return false;
}

QString keptWords(const QList<Token>& tokens, const QList<bool>& inCondition) {
    QStringList kept;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (!inCondition[i])
            kept.append(tokens[i].lower);
    return kept.join(u' ');
}

// A room, a thing or another world whose warmth is no weather: "Wie kalt sollte es im
// Kühlschrank sein?", "Wie heiß wird es heute in der Sauna?", "so hot in the car", "on Mars".
bool namesAnEnclosure(const QList<Token>& tokens) {
    static const QSet<QString> enclosures{
        u"kühlschrank"_s, u"gefrierschrank"_s, u"tiefkühltruhe"_s, u"tiefkühlfach"_s, u"sauna"_s, u"auto"_s,
        u"backofen"_s,   u"ofen"_s,      u"zimmer"_s,    u"schlafzimmer"_s, u"wohnzimmer"_s, u"kinderzimmer"_s,
        u"büro"_s,       u"keller"_s,    u"wohnung"_s,   u"pool"_s,      u"aquarium"_s,   u"terrarium"_s,
        u"gewächshaus"_s, u"badewanne"_s, u"mars"_s,     u"venus"_s,     u"mond"_s,       u"weltall"_s,
        u"weltraum"_s,   u"fridge"_s,    u"freezer"_s,   u"refrigerator"_s, u"oven"_s,    u"car"_s,
        u"room"_s,       u"bedroom"_s,   u"office"_s,    u"apartment"_s, u"basement"_s,   u"attic"_s,
        u"greenhouse"_s, u"bathtub"_s,   u"moon"_s,      u"space"_s,     u"kylskåp"_s,    u"kylskåpet"_s,
        u"frys"_s,       u"frysen"_s,    u"bastu"_s,     u"bastun"_s,    u"bilen"_s,      u"ugnen"_s,
        u"rummet"_s,     u"sovrummet"_s, u"kontoret"_s,  u"lägenheten"_s, u"källaren"_s,  u"månen"_s,
        u"rymden"_s,     u"poolen"_s,
    };
    return std::any_of(tokens.cbegin(), tokens.cend(), [](const Token& token) { return enclosures.contains(token.lower); });
}

bool partAsksWeather(const Part& part, bool bodyNamed) {
    if (!partAsks(part))
        return false;
    const QList<bool> inCondition = conditionMask(part.tokens);
    const QString kept = keptWords(part.tokens, inCondition);
    if (asksSomethingElse(kept) || asksOnlyOfDaysGoneBy(kept))
        return false;
    // Its degrees or warmth belong to an angle, a room or a thing.
    const bool notTheAir = namesAnAngle(kept) || namesAnEnclosure(part.tokens);
    const bool timeOrPlace = hasTimeOrPlace(part.tokens, inCondition) || asksWhetherNeeded(kept);
    const QList<Term> terms = termsOf(part.tokens);
    return std::any_of(terms.cbegin(), terms.cend(), [&](const Term& term) {
        if (inCondition[term.at] || (term.temperature && (bodyNamed || notTheAir)))
            return false;
        return !isCircumstance(part.tokens, term.at) && !isName(part.tokens, term) &&
               termAsks(part.tokens, term, timeOrPlace);
    });
}

}

bool asks(const QString& message) {
    const QString asked = withScareQuotedWords(message, RequestReading::shortRequest(message));
    const bool bodyNamed = namesTheBody(MessageText::lowerCased(asked));
    const QList<Part> parts = partsOf(asked);
    return std::any_of(parts.cbegin(), parts.cend(), [&](const Part& part) { return partAsksWeather(part, bodyNamed); });
}

bool isWeatherWord(const QString& lowerWord) {
    return forecastWords().contains(lowerWord) || conditionWords().contains(lowerWord);
}

bool isTimeWord(const QString& lowerWord) {
    return timeWords().contains(lowerWord);
}

}
