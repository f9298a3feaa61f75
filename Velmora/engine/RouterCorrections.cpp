#include "engine/RouterCorrections.h"

#include "engine/AskedText.h"
#include "engine/ChainPredicates.h"
#include "engine/ClauseReader.h"
#include "engine/IntakePredicates.h"
#include "engine/KnownPeople.h"
#include "engine/MessageText.h"
#include "engine/RequestReading.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QRegularExpression>
#include <QSet>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace RouterCorrections {

namespace {

const QStringList& searchPhrases() {
    static const QStringList phrases{
        u"suchmaschine"_s,   u"im internet"_s,    u"im netz"_s,         u"google"_s,          u"websuche"_s,
        u"such das"_s,       u"suche das"_s,      u"recherchier"_s,     u"search the web"_s,  u"search online"_s,
        u"search for it"_s,  u"look it up online"_s, u"use the search"_s, u"sök på nätet"_s, u"sök på internet"_s,
        u"sökmotor"_s,       u"googla"_s,
    };
    return phrases;
}

const QStringList& newsPhrases() {
    static const QStringList phrases{
        u"news"_s,      u"nachrichten"_s, u"neuigkeiten"_s, u"schlagzeilen"_s, u"was gibt es neues"_s,
        u"headlines"_s, u"what's new"_s,  u"nyheter"_s,     u"senaste nytt"_s,
    };
    return phrases;
}

const QStringList& germanLanguageNames() {
    static const QStringList names{
        u"englisch"_s,    u"schwedisch"_s, u"deutsch"_s,  u"französisch"_s, u"spanisch"_s,       u"italienisch"_s,
        u"dänisch"_s,     u"norwegisch"_s, u"finnisch"_s, u"polnisch"_s,    u"niederländisch"_s, u"portugiesisch"_s,
    };
    return names;
}

const std::vector<std::pair<QString, QString>>& foreignLanguageNames() {
    static const std::vector<std::pair<QString, QString>> names{
        {u"english"_s, u"Englisch"_s},        {u"swedish"_s, u"Schwedisch"_s},    {u"german"_s, u"Deutsch"_s},
        {u"french"_s, u"Französisch"_s},      {u"spanish"_s, u"Spanisch"_s},      {u"italian"_s, u"Italienisch"_s},
        {u"danish"_s, u"Dänisch"_s},          {u"norwegian"_s, u"Norwegisch"_s},  {u"finnish"_s, u"Finnisch"_s},
        {u"dutch"_s, u"Niederländisch"_s},    {u"engelska"_s, u"Englisch"_s},     {u"svenska"_s, u"Schwedisch"_s},
        {u"tyska"_s, u"Deutsch"_s},           {u"franska"_s, u"Französisch"_s},   {u"spanska"_s, u"Spanisch"_s},
        {u"italienska"_s, u"Italienisch"_s},  {u"danska"_s, u"Dänisch"_s},        {u"norska"_s, u"Norwegisch"_s},
        {u"finska"_s, u"Finnisch"_s},         {u"nederländska"_s, u"Niederländisch"_s},
    };
    return names;
}

const QStringList& howToSayPhrases() {
    static const QStringList phrases{u"wie sagt man"_s, u"how do you say"_s, u"how do i say"_s, u"hur säger man"_s};
    return phrases;
}

const QStringList& translationWords() {
    static const QStringList words{u"übersetz"_s, u"translate"_s, u"översätt"_s};
    return words;
}

const QStringList& currentWords() {
    static const QStringList words{
        u"heute"_s, u"aktuell"_s,   u"jetzt"_s,     u"gerade"_s, u"verkehr"_s, u"today"_s,   u"now"_s,
        u"current"_s, u"currently"_s, u"idag"_s,    u"just nu"_s, u"aktuell"_s, u" nu "_s,
    };
    return words;
}

const QStringList& firstPersonOpeners() {
    static const QStringList openers{
        u"ich "_s, u"mein "_s, u"meine "_s, u"wir "_s, u"unser"_s, u"i "_s,   u"i'm "_s,  u"my "_s,
        u"we "_s,  u"our "_s,  u"jag "_s,   u"min "_s, u"mitt "_s, u"mina "_s, u"vi "_s,  u"vår "_s,
    };
    return openers;
}

const QStringList& searchVerbs() {
    static const QStringList verbs{u"such"_s, u"zeig"_s, u"search"_s, u"show"_s, u"find"_s, u"sök"_s, u"visa"_s, u"hitta"_s};
    return verbs;
}

const QSet<QString>& selfWords() {
    static const QSet<QString> words{
        u"mich"_s, u"mir"_s,  u"ich"_s, u"mein"_s, u"meine"_s, u"meinen"_s, u"meinem"_s, u"meiner"_s, u"me"_s,
        u"my"_s,   u"i"_s,    u"mine"_s, u"mig"_s, u"jag"_s,   u"min"_s,    u"mitt"_s,   u"mina"_s,
    };
    return words;
}

bool asksOrSearches(const QString& lower) {
    static const Regex pattern(
        u"\\b(wer|was|wann|wo|wie|welche\\w*|warum|wieso|weshalb|wieviel\\w*|woher|wohin|who|what|when|where|how|which|why|whose|vem|vad|när|var|hur|vilk\\w*|varför|such\\w*|zeig\\w*|finde?|erzähl\\w*|nenn\\w*|info\\w*|search|find|show|tell|sök|visa|hitta|berätta)\\b"_s);
    return pattern.matches(lower);
}

bool mentionsSelf(const QString& lower) {
    for (const QString& word : MessageText::letterWords(lower)) {
        if (selfWords().contains(word))
            return true;
    }
    return false;
}

// A lookup or web search withdrawn for small talk, statements and questions about the user.
// `text` is what the message asks; who speaks is read from the message's own first word,
// which the reading may count as the user's narration.
Art correctedSearch(Art art, const QString& text, const QString& lower, const QString& lowerMessage) {
    if (IntakePredicates::isSmallTalk(text) || !asksOrSearches(lower))
        return Art::antwort;
    if (art == Art::nachschlagen && MessageText::containsAny(lower, currentWords()))
        return Art::aktuell;
    if (ChainPredicates::skipsWeb(text))
        return Art::antwort;
    const bool searches = MessageText::containsAny(lower, searchVerbs());
    if (MessageText::startsWithAny(lowerMessage, firstPersonOpeners()) && !lower.contains(u'?') && !searches)
        return Art::antwort;
    if (!mentionsSelf(lower))
        return art;
    return searches || lower.contains(u"internet"_s) ? art : Art::antwort;
}

std::optional<QString> phraseToTranslate(const QString& prompt) {
    static const Regex request(u"(?i)(wie sagt man|how do (you|i) say|hur säger man)\\s++(.+?)(?<=\\S)\\s+(auf|ins|in|into|på|till)\\s+\\w+"_s);
    static const Regex frame(u"(?i)^(wie sagt man|how do (you|i) say|hur säger man)\\s+|(?<!\\s)\\s+(auf|ins|in|into|på|till)\\s+\\w+$"_s);
    const std::optional<RegexMatch> match = request.firstMatch(prompt);
    if (!match)
        return std::nullopt;
    const QString phrase = TextFold::trimmed(frame.replaceAll(match->text(), QString()), u" \"'„“”"_s);
    if (phrase.isEmpty())
        return std::nullopt;
    return phrase;
}

std::optional<QString> textAfterColonOrLine(const QString& prompt) {
    qsizetype cut = prompt.indexOf(u':');
    if (cut < 0)
        cut = prompt.indexOf(u'\n');
    if (cut < 0)
        return std::nullopt;
    const QString rest = TextFold::trimmedWhitespace(prompt.mid(cut + 1));
    if (MessageText::length(rest) < 2)
        return std::nullopt;
    return rest;
}

}

bool isSearchCommand(const QString& text) {
    if (!MessageText::fitsARequest(text))
        return false;
    const QString lower = MessageText::lowerCased(text);
    return MessageText::containsAny(lower, searchPhrases()) && MessageText::spaceWordCount(lower) < 9;
}

namespace {

// News the user has or brings is theirs, not the world's: "How do I deliver bad news?", "Ich habe
// gute Nachrichten", "Hur framför jag dåliga nyheter?". "Tell me the news" asks for them.
QString withoutOwnNews(const QString& lower) {
    // "Vad säger nyheterna?", "What do the news say?": after a question word the news speak.
    static const Regex ownNews(
        u"(?<!(?:vad|was|what)\\s)\\b(?:deliver\\w*|break|tell|share|announce|bring|have|has|had|got|überbring\\w*|mitteil\\w*|"
        "beibring\\w*|verkünd\\w*|sag\\w*|hab|habe|haben|hat|hatte|framför\\w*|berätta\\w*|lämna\\w*|meddela\\w*|"
        "säga|säger|har|hade|fick)\\s+(?!(?:me|mir|mich|mig|uns|us|oss)\\b)(?:\\w+\\s+){0,4}"
        "(?:news|nachricht\\w*|neuigkeit\\w*|nyhet\\w*)"_s);
    return ownNews.replaceAll(lower, u" "_s);
}

// News judged good or bad is what happened to the user, and "no news" is the saying: "Good news:
// I got the job!", "Schlechte Nachrichten, der Flug fällt aus", "Goda nyheter, …", "No news is
// good news".
QString withoutJudgedNews(const QString& lower) {
    static const Regex judged(
        u"\\b(?:good|great|bad|sad|terrible|awful|wonderful|exciting|no|gute[nr]?|tolle[nr]?|schlechte[nr]?|"
        "traurige[nr]?|schöne[nr]?|keine|goda?|bra|dåliga?|tråkiga?|fantastiska?|inga)\\s++"
        "(?:news|nachricht\\w*|neuigkeit\\w*|nyhet\\w*)"_s);
    return judged.replaceAll(lower, u" "_s);
}

// "What exactly is fake news?", "Was sind Fake News?", "Vad är falska nyheter?": what the word
// means, no news of the day. "What's the news?" and "What's in the news?" ask for them.
bool asksWhatNewsIs(const QString& lower) {
    static const Regex meaning(
        u"^(?:what|was|vad)(?:['’]s|\\s++(?:exactly\\s++|genau\\s++|egentligen\\s++)?(?:is|are|ist|sind|är|"
        "bedeutet|betyder|means?))\\s++(?:(?!(?:the|in|die|den|in|i|det|on|im)\\b)\\p{L}++[\\s-]++){1,2}"
        "(?:news|nachrichten|nyheter)\\s*+[?.!]*+$"_s);
    return meaning.matches(lower);
}

// Messages of the user's own are no news: "Zeig mir meine Nachrichten", "Gibt es neue
// Nachrichten von Anna?", "my news feed settings" stay; "Nachrichten von heute" are the news.
QString withoutMessages(const QString& lower) {
    static const Regex messages(
        u"\\b(?:mein\\w*|dein\\w*|sein\\w*|ihr\\w*|unser\\w*|eur\\w*|min|mina|din|dina|hans|hennes|våra|era)"
        "\\s++(?:\\p{L}++\\s++)?nachricht\\w*|\\bnachricht\\w*\\s++(?:von|an|für)\\s++"
        "(?!(?:heute|gestern|morgen|früh|abend|der|die|das|dem|den|diese\\w*|letzt\\w*|vorhin)\\b)\\p{L}++"_s);
    return messages.replaceAll(lower, u" "_s);
}

// "Any news from Anna?", "Gibt's Neuigkeiten von Bob?", "Några nyheter från mamma?": news from
// someone of the address book is hearing from them. News from a place or a paper is the news.
bool fromSomeoneKnown(const QString& text) {
    static const Regex from(
        u"(?i)\\b(?:news|nachricht\\w*|neuigkeit\\w*|neues|nyhet\\w*|nytt)\\s++(?:from|von|från)\\s++"
        "(\\p{L}++(?:\\s++\\p{Lu}\\p{L}*+)?)"_s);
    const std::vector<RegexMatch> found = from.allMatches(text);
    return std::any_of(found.begin(), found.end(), [](const RegexMatch& match) {
        return KnownPeople::names(match.group(1)) || KnownPeople::names(match.group(1).section(u' ', 0, 0));
    });
}

// A news phrase as whole words, and the news of a field: "Sportnachrichten", "die
// Tagesnachrichten", "tech-news", "nyheterna", "sportnyheterna". "newsletter",
// "WhatsApp-Nachrichten" and "Nachrichtendienst" are other words.
const Regex& newsWords() {
    static const Regex words = [] {
        QStringList alternatives;
        for (const QString& phrase : newsPhrases())
            alternatives.append(QRegularExpression::escape(phrase).replace(u"\\'"_s, u"['’]"_s));
        return Regex(u"(?<![\\p{L}\\p{N}\\-])(?:"_s + alternatives.join(u'|') +
                     u")(?![\\p{L}\\p{N}\\-])|\\b(?:die|den|der)\\s++\\p{L}{3,}nachrichten\\b|"
                     "\\b\\p{L}{3,}nachrichten\\b(?=\\s++(?:von\\s++heute|heute|bitte)\\b)|"
                     "^\\p{L}{3,}nachrichten\\b|\\b\\p{L}{2,}-news\\b|\\b\\p{L}*nyheterna\\b|\\b\\p{L}{3,}nyheter\\b"_s);
    }();
    return words;
}

// Whether a clause that asks no question and gives no command still asks for the news: only
// as a bare phrase, the news words with what they are from or about ("Sportnachrichten",
// "Tagesnachrichten bitte", "News from Berlin"). "The news made me sad today" and "Die
// Nachrichten heute waren schlimm" tell what the news did.
bool namesNewsOnly(const QString& statement) {
    static const Regex follower(
        u"^(?:[\\s,.!]*+(?:heute|bitte|jetzt|today|please|pls|tonight|now|idag|snälla|tack|nu)\\b)*+[\\s,.!]*+"
        "(?:$|(?:von|vom|aus|über|zu|zum|zur|in|im|from|about|on|of|for|om|från|i|på|för|für)\\b)"_s);
    constexpr qsizetype leadingWords = 3;
    const QString lower = MessageText::lowerCased(statement);
    const std::optional<RegexMatch> news = newsWords().firstMatch(lower);
    return news && MessageText::spaceWordCount(lower.left(news->start)) <= leadingWords &&
           follower.matches(lower.mid(news->start + news->length));
}

// Some clause asks for the news: a question, a command or wish, or a bare phrase of them.
bool someClauseAsksForNews(const QString& request) {
    const QList<ClauseReader::Clause> clauses = ClauseReader::clauses(request);
    return std::any_of(clauses.begin(), clauses.end(), [](const ClauseReader::Clause& clause) {
        return clause.mood != ClauseReader::Mood::statement || namesNewsOnly(clause.text);
    });
}

}

bool isNews(const QString& text) {
    const QString request = RequestReading::shortRequest(text);
    const QString asked = MessageText::lowerCased(request);
    if (asksWhatNewsIs(asked) || fromSomeoneKnown(request) || !someClauseAsksForNews(request))
        return false;
    return newsWords().matches(withoutMessages(withoutJudgedNews(withoutOwnNews(asked))));
}

bool queryFits(const QString& query, const QString& text) {
    const QString foldedText = TextFold::fold(text);
    bool anyWord = false;
    for (const QString& word : MessageText::letterWords(TextFold::fold(query))) {
        const qsizetype length = MessageText::length(word);
        if (length <= 2)
            continue;
        anyWord = true;
        if (foldedText.contains(Graphemes::prefix(word, std::max<qsizetype>(length - 2, 3))))
            return true;
    }
    return !anyWord;
}

// Whole words: "in plain English" names no target, nor "Flights to Germany".
std::optional<QString> languageIn(const QString& text) {
    const QString asked = RequestReading::shortRequest(text);
    for (const QString& name : germanLanguageNames()) {
        if (RequestReading::hasAnyWord(asked, {u"auf "_s + name, u"ins "_s + name + u"e"_s, u"in "_s + name}))
            return TextFold::upper(name.left(1)) + name.mid(1);
    }
    static const QStringList prepositions{u"in "_s, u"into "_s, u"to "_s, u"på "_s, u"till "_s};
    for (const auto& [foreign, german] : foreignLanguageNames()) {
        for (const QString& preposition : prepositions) {
            if (RequestReading::hasWord(asked, preposition + foreign))
                return german;
        }
    }
    return std::nullopt;
}

// Only what the message asks counts: a pasted text that says "translate" or "newsgroups"
// leaves a summary a summary.
Art adjust(Art art, const QString& text) {
    const QString asked = RequestReading::shortRequest(text);
    const QString lower = MessageText::lowerCased(asked);
    if (MessageText::containsAny(lower, translationWords()))
        return Art::uebersetzen;
    if (MessageText::containsAny(lower, howToSayPhrases()) && languageIn(asked))
        return Art::uebersetzen;
    if (isNews(asked) && !ChainPredicates::skipsWeb(asked))
        return Art::aktuell;
    if (art != Art::aktuell && art != Art::nachschlagen)
        return art;
    return correctedSearch(art, asked, lower, MessageText::lowerCased(text));
}

std::optional<QString> taskText(const QString& prompt, const QString& routerText,
                                const std::optional<QString>& lastAnswer) {
    if (std::optional<QString> phrase = phraseToTranslate(prompt))
        return phrase;
    if (std::optional<QString> rest = textAfterColonOrLine(prompt))
        return rest;
    // "Übersetze „Guten Morgen“ ins Schwedische": the words the user marked.
    if (const std::optional<RequestReading::Span> quote = AskedText::quotedSpan(prompt, 0, prompt.size());
        quote && quote->length > 0)
        return TextFold::trimmedWhitespace(prompt.mid(quote->start, quote->length));
    const QString router = TextFold::trimmedWhitespace(routerText);
    if (!router.isEmpty() && MessageText::lowerCased(prompt).contains(MessageText::lowerCased(router)))
        return router;
    if (lastAnswer && !lastAnswer->isEmpty())
        return lastAnswer;
    return std::nullopt;
}

}
