/*
 * Runs tables of German, English and Swedish messages through the functions that sort or rewrite a
 * message by its wording. Some functions answer yes or no; others give a rewritten text, or
 * nothing when the message does not fit. Many tables hold pairs just inside and just outside a
 * limit, such as a word count, so changing a limit or a word list shows up as a single failing
 * row. The last test maps health measures to German words.
 */
#include "engine/IntakePredicates.h"
#include "support/JudgedCases.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace IntakePredicates;

namespace {
// An expected nullopt means that the function must decline the message, which differs from giving
// an empty text.
struct Rewritten {
    const char* text;
    std::optional<QString> expected;
};
}

TEST(IntakePredicates, ShortFollowUpBeginsWithAnOpenerAndHasAtMostSixSpaceWords) {
    // The opener is compared without case and after spaces and tabs are trimmed, and it has to be
    // a whole word. "über a b c d e" is the longest that passes, with exactly six words.
    const JudgedCase cases[] = {
        {"Und über Berlin?", true},
        {"  \tZum Bahnhof", true},
        {"and about Paris?", true},
        {"kring midsommar", true},
        {"on time", true},
        {"über a b c d e", true},
        {"über das Wetter in Berlin und Hamburg", false}, // 7 space words
        {"Zugspitze?", false},                           // "zu " needs its space
        {"Ontario?", false},
        {"\nund über Berlin", false}, // line feeds are not trimmed
        {"Wie ist das Wetter?", false},
    };
    expectJudged(isShortFollowUp, cases);
}

TEST(IntakePredicates, FollowUpTopicDropsTheOpenerAndEndPunctuation) {
    // Two openers in a row are both dropped: "Und über Berlin?" loses "Und über" and the question
    // mark, which leaves Berlin. Without an opener just the end punctuation goes, and "über ?"
    // gives an empty topic rather than a failure.
    const std::pair<const char*, const char*> cases[] = {
        {"Und über Berlin?", "Berlin"},
        {"  zum Hauptbahnhof!", "Hauptbahnhof"},
        {"ABOUT Paris...", "Paris"},
        {"und   on the moon", "the moon"},
        {"Und New York?", "Und New York"}, // a bare "und" is no opener of the topic
        {"Berlin?", "Berlin"},
        {"über ?", ""},
    };
    for (const auto& [text, topic] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(followUpTopic(QString::fromUtf8(text)), QString::fromUtf8(topic));
    }
}

TEST(IntakePredicates, ContactFollowUpBecomesAGermanQuestionAboutTheContact) {
    const QString name = u"Anna Berg"_s;
    // A rewrite needs a pronoun or a leading "und", a known detail and a short message. "Und seine
    // Interessen?" has the pronoun but no known detail, so it is declined. Details are found
    // inside longer words too, as "Handy" in "Handyvertrag" asks for the number. The question
    // comes out in German even when the message is English or Swedish.
    const Rewritten cases[] = {
        {"Und seine Nummer?", u"Wie ist die Nummer von Anna Berg?"_s},
        {"Ruf sie an", u"Ruf Anna Berg an"_s},
        {"Und wie alt ist er?", u"Wann hat Anna Berg Geburtstag?"_s},
        {"Und alles?", u"Kontaktdaten von Anna Berg"_s},
        {"Und ihre Mailadresse?", u"Wie ist die Mailadresse von Anna Berg?"_s}, // mail before postal address
        {"and her address?", u"Wie ist die Adresse von Anna Berg?"_s},
        {"and his delivery?", u"Wie ist die Adresse von Anna Berg?"_s}, // "live" inside "delivery"
        {"Och hennes telefonnummer?", u"Wie ist die Nummer von Anna Berg?"_s},
        {"Und ihr Handyvertrag?", u"Wie ist die Nummer von Anna Berg?"_s},
        {"Wo wohnt die Firma?", std::nullopt}, // no pronoun, no leading "und"
        {"Und seine Interessen?", std::nullopt},
        {"Ruf ihn bitte morgen früh an, aber nicht spät", std::nullopt}, // 9 space words
    };
    for (const Rewritten& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(contactFollowUp(QString::fromUtf8(c.text), name), c.expected);
    }
}

TEST(IntakePredicates, FollowUpRestIsAWholeTimeExpression) {
    // What remains after the opening words must be a time expression from end to end: "Und das
    // Wetter morgen?" contains one but is declined because of "das Wetter". The rest comes back in
    // lower case and without the question mark. A bare "und" leaves no rest and gives nullopt.
    const Rewritten cases[] = {
        {"Und nächsten Montag?", u"nächsten montag"_s},
        {"Was ist mit Freitag?", u"freitag"_s},
        {"Und morgen früh?", u"morgen früh"_s},
        {"What about next weekend?", u"next weekend"_s},
        {"Och i morgon?", u"i morgon"_s},
        {"Morgen?", u"morgen"_s},
        {"aber nicht heute", std::nullopt},
        {"Und was ist mit nächsten Montag?", std::nullopt}, // 6 space words
        {"Und das Wetter morgen?", std::nullopt},
        {"und", std::nullopt},
    };
    for (const Rewritten& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(followUpRest(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(IntakePredicates, FollowUpPlaceIsAPlaceAfterItsPreposition) {
    // Three things are required: the leading conjunction, a preposition, and a known place that
    // fills the rest. "In München?" lacks the first, "Und Anna?" the second, and "Und in München
    // gibt es Schnee?" goes on after the place. The place keeps its spelling, including the dot
    // inside "St. Moritz".
    const Rewritten cases[] = {
        {"Und in München?", u"München"_s},
        {"and in Bremen?", u"Bremen"_s},
        {"Och i Malmö?", u"Malmö"_s},
        {"Und in St. Moritz?", u"St. Moritz"_s},
        {"And for New York?", u"New York"_s},
        {"Und Anna?", std::nullopt},                  // a person, maybe
        {"Und in der Küche?", std::nullopt},
        {"Und in München gibt es Schnee?", std::nullopt},
        {"In München?", std::nullopt},
    };
    for (const Rewritten& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(followUpPlace(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(IntakePredicates, TextTaskIsACommandWithAColonInTheFirst80Characters) {
    // "Übersetze " is 10 characters, so 70 more put the colon at the 81st, one too late, and 69
    // put it at the 80th. Characters count, not bytes: Ü takes two bytes in UTF-8. Both arrays are
    // named variables because the table keeps pointers into them.
    const QByteArray lateColon = "Übersetze " + QByteArray(70, 'a') + ": Hallo";
    const QByteArray colonAt80 = "Übersetze " + QByteArray(69, 'a') + ": Hallo";
    const JudgedCase cases[] = {
        {"Übersetze: Guten Morgen", true},
        {"Bitte fasse zusammen: Das Treffen war lang.", true},
        {"  bitte  korrigiere: Das ist ein Tekst", true},
        {"Summarize: the minutes", true},
        {"Sammanfatta: mötet", true},
        {"kürzere Version: bitte", true}, // "kürze" begins the word
        {"Übersetze das bitte", false},
        {"Kannst du übersetzen: Hallo", false},
        {colonAt80.constData(), true},
        {lateColon.constData(), false},
    };
    expectJudged(isTextTask, cases);
}

TEST(IntakePredicates, SmallTalkByPatternOrShortMood) {
    // A greeting or mood word at the start is not enough when a request follows, as in "Gut, aber
    // erkläre mir Photosynthese". Text without any letters is no small talk either.
    const JudgedCase cases[] = {
        {"Hallo!", true},
        {"Wie geht’s dir?", true}, // typographic apostrophe
        {"Gut.", true},
        {"nicht so gut", true},
        {"Mir geht's gut", true},
        {"I'm fine, thanks", true},
        {"Und dir?", true},
        {"Danke dir", true},
        {"Schlaf gut", true},
        {"läget?", true},
        {"Hejsan!", true},
        {"Hallo ich habe eine Frage zu meinem Vertrag heute", true},      // 9 letter words
        {"Hallo ich habe eine Frage zu meinem Vertrag bei Vodafone", false}, // 10 letter words
        {"Gut, aber erkläre mir Photosynthese", false},
        {"Gut gemacht, jetzt die Tabelle", false},
        {"Hilfe", false},
        {"", false},
        {"!!!", false},
    };
    expectJudged(isSmallTalk, cases);
}

TEST(IntakePredicates, ConfirmationIsOnlyConfirmationWords) {
    // One foreign word spoils the whole message: "ok danke" fails on "danke". A text without words
    // has to be refused explicitly, since "all its words are confirmations" would hold for it too.
    const JudgedCase cases[] = {
        {"Ja, mach das!", true},
        {"ok", true},
        {"Yes please go ahead", true},
        {"Mach's", true},
        {"Gör det.", true},
        {"ok danke", false},
        {"mach’s", false}, // the typographic apostrophe splits the word
        {"ja ja ja ja ja ja", false}, // 6 space words
        {"!!!", false},
        {"", false},
    };
    expectJudged(isConfirmation, cases);
}

TEST(IntakePredicates, HealthWordNamesEachMeasureInGerman) {
    using Case = HealthTool::Metric::Case;
    // Measures with a case of their own are built from the case, the others from a catalog id. An
    // unknown id still makes a metric, and its word falls back to "Health".
    const std::pair<HealthTool::Metric, QString> cases[] = {
        {{Case::steps}, u"Schritte"_s},
        {{Case::distance}, u"Wie weit gelaufen"_s},
        {{Case::energy}, u"Kalorien"_s},
        {{Case::sleep}, u"Schlaf"_s},
        {{Case::heart}, u"Puls"_s},
        {{Case::vitals}, u"Vitalwerte"_s},
        {{Case::workouts}, u"Trainings"_s},
        {{Case::overview}, u"Gesundheitsübersicht"_s},
        {HealthTool::Metric::catalog(u"bp"_s), u"Blutdruck"_s},
        {HealthTool::Metric::catalog(u"water"_s), u"Getrunkenes Wasser"_s},
        {HealthTool::Metric::catalog(u"pulse"_s), u"Health"_s}, // no such catalog entry
    };
    for (const auto& [metric, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(healthWord(metric), expected);
    }
}
