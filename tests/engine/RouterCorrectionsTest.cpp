/*
 * Checks the rules that judge a request by its wording and overrule or complete what the router
 * decided. Small judgements come first: whether a message is a search command, asks for news,
 * names a target language, or shares a word with the router's query. adjust() then turns the
 * router's kind into the one the wording calls for, and taskText() picks the text a task works on.
 * Most tables hold near twins in German, English and Swedish, so a loosened or tightened phrase
 * breaks the row beside the one it was meant for.
 */
#include "engine/RouterCorrections.h"

#include "engine/KnownPeople.h"
#include "support/JudgedCases.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace RouterCorrections;

TEST(RouterCorrections, SearchCommandByPhraseInFewerThanNineSpaceWords) {
    // The first three rows differ only in length: 7 and 8 words pass, 9 do not, although the
    // phrase is the same. So a long message that happens to contain the phrase is not taken for a
    // command. "Netzwerk" contains "Netz" and still must not count as a request to search.
    const JudgedCase cases[] = {
        {"Such das im Internet: beste Pizza Hamburg", true},
        {"Such das im Internet: beste Pizza Hamburg Altona", true},       // 8 space words
        {"Such das im Internet: beste Pizza Hamburg Altona Nord", false}, // 9 space words
        {"Kannst du das googlen?", true},                                 // "google" inside "googlen"
        {"Sök på nätet efter öppettider", true},
        {"Was ist ein Netzwerk?", false},
    };
    expectJudged(isSearchCommand, cases);
}

TEST(RouterCorrections, NewsByPhrase) {
    // The refused rows contain the same words as the accepted ones, so a bare search for "news" or
    // "Nachrichten" would fail here. "Gibt es neue Nachrichten?" passes, while "von Anna" behind
    // it turns it into a question about messages; "von der Tagesschau" does not. In the last three
    // rows the word stands only in the text after the colon, which is material to work on and not
    // a question.
    const JudgedCase cases[] = {
        {"Gibt es Nachrichten aus Berlin?", true},
        {"What's new today?", true},
        {"Was gibt es Neues?", true},
        {"Senaste nytt om valet", true},
        {"Tell me the news from Berlin", true},
        {"Sag mir die Nachrichten von heute", true},
        // News the user has or brings is theirs to tell.
        {"Tomorrow I have to tell my team the project is cancelled. How do I deliver bad news?", false},
        {"Wie überbringe ich meinem Chef schlechte Nachrichten?", false},
        {"Hur framför jag dåliga nyheter?", false},
        {"Ich habe gute Nachrichten: Ich habe die Stelle!", false},
        {"Wie spät ist es?", false},
        // Whole words only, and the user's own messages are no news.
        {"Erzähl mir von Newsletter-Tools", false},
        {"How do I unsubscribe from a newsletter?", false},
        {"Wie lösche ich alte WhatsApp-Nachrichten?", false},
        {"Gibt es neue Nachrichten von Anna?", false},
        {"Zeig mir meine Nachrichten", false},
        {"Hur avslutar jag ett nyhetsbrev?", false},
        {"Any news about the election?", true},
        {"Gibt es neue Nachrichten?", true},
        {"Nachrichten von der Tagesschau bitte", true},
        {"Vad är senaste nytt?", true},
        {"Summarize this: notify the mailing lists or newsgroups of the change", false},
        {"Fasse das zusammen: Die Nachrichten werden nicht übersetzt.", false},
        {"Sammanfatta: Senaste nytt finns i filen NEWS.", false},
    };
    expectJudged(isNews, cases);
}

// What "news" means in the sentence: the news of a field asks for them; news judged good or
// bad is the user's own, "no news" the saying, "fake news" a word to explain, and news from
// someone of the address book is hearing from them.
TEST(RouterCorrections, NewsAreAskedForWhereTheWordMeansThem) {
    // Needed for the rows about hearing from Anna: "Any news from Berlin?" and "Any news from
    // Anna?" are built alike, and only the name decides between true and false.
    KnownPeople::setContacts({Contact{.givenName = u"Anna"_s, .familyName = u"Schmidt"_s}});
    const JudgedCase cases[] = {
        {"Zeig mir die Sportnachrichten", true},
        {"Lies mir die Tagesnachrichten vor", true},
        {"Show me the tech-news", true},
        {"Vad säger nyheterna i dag?", true},
        {"Visa sportnyheterna", true},
        {"Any news from Berlin?", true},
        {"Gibt es Neuigkeiten aus Hamburg?", true},
        {"Good news: I got the job!", false},
        {"Gute Nachrichten: Wir bekommen ein Baby!", false},
        {"Goda nyheter, jag fick jobbet!", false},
        {"No news is good news, right?", false},
        {"What exactly is fake news?", false},
        {"Was sind Fake News?", false},
        {"Vad är falska nyheter?", false},
        {"What's the news?", true},
        {"Any news from Anna?", false},
        {"Gibt's Neuigkeiten von Anna?", false},
        {"Några nyheter från Anna?", false},
        {"Zeig mir die Sprachnachricht von Anna", false},
        // Said alone, the news of a field ask for them; told what they did, they ask nothing.
        {"Sportnachrichten", true},
        {"News", true},
        {"Nachrichten aus der Ukraine", true},
        {"Neueste Nachrichten über Tesla", true},
        {"Tagesnachrichten bitte", true},
        {"The latest news from Berlin", true},
        {"Nyheterna idag", true},
        {"The news made me sad today.", false},
        {"Die Nachrichten heute waren schlimm.", false},
        {"Nyheterna gjorde mig ledsen.", false},
        {"I watched the news yesterday and couldn't sleep.", false},
    };
    expectJudged(isNews, cases);
    // The contacts are set outside any object of this test, so they are emptied again; otherwise
    // tests that run later in the same process would judge with Anna in the address book.
    KnownPeople::setContacts({});
}

TEST(RouterCorrections, QueryFitsWhenAStemOfAQueryWordOccursInTheMessage) {
    struct Case {
        const char* query;
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"Bürgermeister Köln", "wer ist buergermeister in koln", true}, // only the stem "kol" occurs
        {"Einwohnerzahl Deutschland", "Wie viele Einwohner hat Deutschland?", true},
        {"Bürgermeister Köln", "wer regiert Hamburg", false},
        {"iPhone 17 Preis", "Was kostet das neue Handy?", false},
        {"a b", "anything at all", true}, // no word of 3 or more letters
        {"", "anything at all", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // One matching stem is enough. In the first row "Bürgermeister" misses, because the
        // message spells it with "ue", but "Köln" is reduced to "kol", which "koln" contains. With
        // "iPhone 17 Preis" nothing occurs in the question about a phone, so the query does not
        // fit. A query without a word long enough to check, the empty one included, passes, since
        // nothing speaks against it.
        EXPECT_EQ(queryFits(QString::fromUtf8(c.query), QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(RouterCorrections, LanguageInFindsGermanNamesFirstThenForeignNames) {
    // The result is the German name whatever language the message is in: "in swedish" gives
    // "Schwedisch". What counts is the language translated into, not the first one named, so "das
    // Englische ins Deutsche" gives "Deutsch", and "the plain English text into German" does too.
    // A language mentioned after the colon belongs to the text being translated and must not
    // replace the target. Without a language the result is nullopt, not an empty string.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Übersetze ins Englische: Hallo", u"Englisch"_s},
        {"Wie sagt man Danke auf Schwedisch?", u"Schwedisch"_s},
        {"Schreib das in Deutsch", u"Deutsch"_s},
        {"Übersetze das Englische ins Deutsche", u"Deutsch"_s},
        {"how do you say thank you in swedish", u"Schwedisch"_s},
        {"Translate into French", u"Französisch"_s},
        {"Översätt till engelska", u"Englisch"_s},
        {"Flights to Germany", std::nullopt},                // whole words: "to german" is not in "to germany"
        {"Wie ist das Wetter in Deutschland?", std::nullopt},
        {"Translate this into German: In plain English: we promise nothing.", u"Deutsch"_s},
        {"Translate the plain English text into German", u"Deutsch"_s},
        {"Übersetze das ins Englische: Die Seite gibt es auch auf Französisch.", u"Englisch"_s},
        {"Översätt till engelska: Texten finns också på tyska.", u"Englisch"_s},
        {"Wie geht es dir?", std::nullopt},
    };
    for (const auto& [text, language] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(languageIn(QString::fromUtf8(text)), language);
    }
}

TEST(RouterCorrections, AdjustCorrectsTheRoutersKind) {
    struct Case {
        Art art;
        const char* text;
        Art expected;
    };
    // Each row gives the router's kind, the message and the kind after correction. The same
    // wording can act on one kind and leave another: "Wie heiße ich?" turns aktuell into antwort
    // but leaves zusammenfassen. "Wie sagt man" becomes a translation only with a language, so
    // "Wie sagt man das?" stays antwort. The two rows about the match differ in the question mark
    // alone: with it aktuell stays, without it the message becomes antwort. "Was gibt es Neues"
    // leads to aktuell for politics, but not for the weather.
    const Case cases[] = {
        {Art::antwort, "Übersetze ins Englische: Hallo", Art::uebersetzen},
        {Art::aktuell, "Übersetze ins Englische: Hallo", Art::uebersetzen},
        {Art::stichwoerter, "Translate this", Art::uebersetzen},
        {Art::antwort, "Wie sagt man Danke auf Schwedisch?", Art::uebersetzen},
        {Art::antwort, "Wie sagt man das?", Art::antwort},
        {Art::antwort, "Was gibt es Neues in der Politik?", Art::aktuell},
        {Art::suchfilter, "Nachrichten aus Köln", Art::aktuell},
        {Art::antwort, "Was gibt es Neues beim Wetter?", Art::antwort},
        {Art::zusammenfassen, "Wie heiße ich?", Art::zusammenfassen},
        {Art::aktuell, "Hallo, wie geht's?", Art::antwort},
        {Art::aktuell, "Ich heiße Mika Berg", Art::antwort},
        {Art::aktuell, "Wie heiße ich?", Art::antwort},
        {Art::aktuell, "Zeig mir Infos über mich im Internet", Art::aktuell},
        {Art::nachschlagen, "Wie ist der Verkehr heute in Köln?", Art::aktuell},
        {Art::nachschlagen, "Do you know who founded Oslo?", Art::aktuell}, // "now" inside "know"
        {Art::nachschlagen, "Wie viele Einwohner hat Köln?", Art::nachschlagen},
        {Art::aktuell, "Wie spät ist es in Tokio?", Art::antwort},
        {Art::aktuell, "Wir fragen uns, wer das Spiel gewonnen hat?", Art::aktuell},
        {Art::aktuell, "Wir fragen uns, wer das Spiel gewonnen hat", Art::antwort},
        {Art::nachschlagen, "Wer ist mein Abgeordneter? Such es", Art::nachschlagen},
        // Only the framing counts, never the text it hands over.
        {Art::zusammenfassen, "Summarize this: Please translate the manual before Friday.", Art::zusammenfassen},
        {Art::zusammenfassen, "Fasse das zusammen: Die Übersetzung ist unvollständig.", Art::zusammenfassen},
        {Art::zusammenfassen, "Sammanfatta: Översätt aldrig texten ordagrant.", Art::zusammenfassen},
        {Art::zusammenfassen, "Summarize this: notify the mailing lists or newsgroups", Art::zusammenfassen},
        {Art::antwort, "Was bedeutet das? Die Nachrichten werden übersetzt.", Art::antwort},
        {Art::antwort, "Jag ska säga till mitt team i morgon att projektet läggs ner. Hur framför jag dåliga nyheter?",
         Art::antwort},
        {Art::antwort, "Translate this into German: What's new in version 2?", Art::uebersetzen},
    };
    for (const Case& c : cases) {
        // The kind belongs in the trace because two messages occur twice under different kinds,
        // such as "Übersetze ins Englische: Hallo" with antwort and with aktuell.
        SCOPED_TRACE(std::string(c.text) + " / " + toString(c.art).toStdString());
        EXPECT_EQ(adjust(c.art, QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(RouterCorrections, TaskTextPrefersThePhraseThenTheTextAfterAColonOrLine) {
    struct Case {
        const char* prompt;
        const char* routerText;
        std::optional<QString> lastAnswer;
        std::optional<QString> expected;
    };
    // The rows follow the order of the sources. A quoted or asked-for phrase wins, even over the
    // router's text: "see you soon" beats "see". Then comes the text after a colon or line break,
    // trimmed; a single "x" is too little and gives way to the last answer. The router's text is
    // used where the prompt contains it: " den Vertrag " comes back trimmed, while "Ein erfundener
    // Text" is dropped for the last answer. An empty last answer counts as none, so the result is
    // nullopt.
    const Case cases[] = {
        {"Wie sagt man Danke auf Schwedisch?", "", std::nullopt, u"Danke"_s},
        {"how do you say thank you in swedish", "", std::nullopt, u"thank you"_s},
        {"Wie sagt man „Guten Appetit“ auf Englisch?", "", std::nullopt, u"Guten Appetit"_s},
        {"Fasse zusammen:  Der Text hier.  \n", "", std::nullopt, u"Der Text hier."_s},
        {"Fasse zusammen\nErste Zeile: Wert", "", std::nullopt, u"Wert"_s}, // with a colon the line is not tried
        {"Übersetze\nHallo Welt", "", std::nullopt, u"Hallo Welt"_s},
        {"Übersetze „Guten Morgen“ ins Schwedische", "", std::nullopt, u"Guten Morgen"_s},
        {"Translate \"see you soon\" into German", "see", std::nullopt, u"see you soon"_s},
        // an apostrophe quotes nothing
        {"Translate Anna's note into German", "", u"Letzte Antwort"_s, u"Letzte Antwort"_s},
        {"Fasse den Vertrag zusammen", " den Vertrag ", std::nullopt, u"den Vertrag"_s},
        {"Fasse das zusammen", "Ein erfundener Text", u"Letzte Antwort"_s, u"Letzte Antwort"_s},
        {"Fasse zusammen: x", "", u"Letzte Antwort"_s, u"Letzte Antwort"_s},
        {"Fasse das zusammen", "", u"Letzte Antwort"_s, u"Letzte Antwort"_s},
        {"Fasse das zusammen", "", u""_s, std::nullopt},
        {"Fasse das zusammen", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        EXPECT_EQ(taskText(QString::fromUtf8(c.prompt), QString::fromUtf8(c.routerText), c.lastAnswer), c.expected);
    }
}
