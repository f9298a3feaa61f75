/*
 * Checks how HealthTool turns a message into an optional Metric, and what it answers once it has
 * one. The recognition tests pass tables of German, English and Swedish messages through
 * expectRecognised, so the order in which measures are tried shows in which one wins. The
 * remaining tests look at the catalog itself, at the German names found by id, and at the fixed
 * answer given in each interface language. That last test changes the preferred languages for the
 * whole process and has to put them back.
 */
#include "tools/personal/HealthTool.h"

#include "engine/Lang.h"
#include "engine/ResearchLog.h"
#include "platform/text/Regex.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using HealthTool::Metric;
using Case = Metric::Case;

namespace HealthTool {
// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// Metric. The case is printed as its number: a failure on blood pressure shows that number
// followed by "bp".
void PrintTo(const Metric& metric, std::ostream* out) {
    *out << "Metric(" << int(metric.which) << ", \"" << metric.id.toStdString() << "\")";
}
}

namespace {

// One row of a recognition table. The message is UTF-8 text, and std::nullopt as the expected
// value means that the health step must leave the message alone.
struct Recognised {
    const char* message;
    std::optional<Metric> expected;
};

// Leaves the id at its default, which is enough for the broad measures because their comparison
// ignores the id.
Metric plain(Case which) {
    return Metric{which};
}

// Runs each message through HealthTool::metric. The trace puts the message into the failure
// output, since all rows share one EXPECT line, and a failed row does not stop the rows after it.
void expectRecognised(std::initializer_list<Recognised> cases) {
    for (const Recognised& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(HealthTool::metric(QString::fromUtf8(c.message)), c.expected);
    }
}

}

// The other tables depend on this equality. If it ignored the id for catalog measures too, a row
// expecting "bp" would also pass with "weight".
TEST(HealthTool, MetricEqualityComparesTheIdOnlyForCatalogMeasures) {
    EXPECT_EQ(Metric::catalog(u"bp"_s), Metric::catalog(u"bp"_s));
    EXPECT_NE(Metric::catalog(u"bp"_s), Metric::catalog(u"weight"_s));
    // An empty id does not turn a catalog measure into a broad one: the case is still compared.
    EXPECT_NE(Metric::catalog(QString()), plain(Case::overview));
    EXPECT_NE(plain(Case::steps), plain(Case::sleep));
    // The id "stray" has no meaning beside the steps case, so the two count as equal.
    EXPECT_EQ((Metric{Case::steps, u"stray"_s}), plain(Case::steps));
}

// Several entries can match one message, and the earliest in the catalog wins, so moving an entry
// can change these results. The workouts rows show what is reached when no catalog entry matches.
TEST(HealthTool, FirstPersonQuestionsSearchTheCatalogInOrderBeforeWorkouts) {
    expectRecognised({
        {"Wie war mein Blutdruck?", Metric::catalog(u"bp"_s)},
        {"WIE WAR MEIN BLUTDRUCK?", Metric::catalog(u"bp"_s)},
        {"Wie viel Zucker habe ich gegessen?", Metric::catalog(u"kcalin"_s)}, // "gegessen" is an earlier entry than "zucker"
        {"Wie ist meine Schrittlänge?", Metric::catalog(u"steplength"_s)},    // before the steps test
        {"Wie groß bin ich?", Metric::catalog(u"height"_s)},
        {"How much water did I drink today?", Metric::catalog(u"water"_s)},
        {"How many drinks did I have last week?", Metric::catalog(u"alcohol"_s)},
        {"What is my BMI?", Metric::catalog(u"bmi"_s)},
        {"Hur mycket vatten har jag druckit?", Metric::catalog(u"water"_s)},
        {"Har jag cyklat i veckan?", Metric::catalog(u"cycling"_s)},
        {"Welche Trainings habe ich gemacht?", plain(Case::workouts)},
        {"Which workouts did I do?", plain(Case::workouts)},
        {"Hur många träningspass har jag haft?", plain(Case::workouts)},
    });
}

// The same warning words lead to different places. "Mein Puls ist zu hoch" goes to vitals, while
// "Mein Blutdruck ist zu hoch" passes that test and reaches the catalog entry "bp". A change to
// the health hints can therefore move messages between the two.
TEST(HealthTool, VitalsAndOverviewComeBeforeTheCatalog) {
    expectRecognised({
        {"Mein Puls ist zu hoch", plain(Case::vitals)}, // health hint and a warning word
        {"Did my watch give an irregular rhythm warning?", plain(Case::vitals)},
        {"Min puls är för hög", plain(Case::vitals)},
        {"Wie ist meine Sauerstoffsättigung?", plain(Case::vitals)},
        {"What is my blood oxygen?", plain(Case::vitals)},
        {"Visa mina vitalvärden", plain(Case::vitals)},
        {"Mein Blutdruck ist zu hoch", Metric::catalog(u"bp"_s)}, // a warning word without a health hint
        {"Zeig mir meine Gesundheitsübersicht", plain(Case::overview)},
        {"Show me my health summary", plain(Case::overview)},
        {"Visa min hälsoöversikt", plain(Case::overview)},
        {"Wie gesund bin ich?", plain(Case::overview)},
    });
}

// These messages match no catalog entry first. Steps are the delicate case: "Wie viele Schritte"
// must arrive here, although "Schrittlänge" is taken earlier by the catalog.
TEST(HealthTool, GeneralQuestionsFallToTheBroadMeasures) {
    expectRecognised({
        {"What's my heart rate?", plain(Case::heart)},
        {"How many steps did I take?", plain(Case::steps)},
        {"Wie viele Schritte habe ich heute gemacht?", plain(Case::steps)},
        {"Hur många steg har jag gått i veckan?", plain(Case::steps)},
        {"Wie habe ich geschlafen?", plain(Case::sleep)},
        {"Hur har jag sovit?", plain(Case::sleep)},
        {"How many calories have I burned today?", plain(Case::energy)},
        {"Meine Kalorien heute", plain(Case::energy)},
        {"Wie weit bin ich heute gelaufen?", plain(Case::distance)},
        {"How far did I walk?", plain(Case::distance)},
        {"Hur långt har jag gått?", plain(Case::distance)},
    });
}

// The near misses of the tables above: "Meine Kalorien heute" is energy, but the calories of an
// apple are nobody's measurement. An empty message must give no metric either.
TEST(HealthTool, QuestionsWithoutAHealthMeasureAreNotRecognised) {
    expectRecognised({
        {"Wie viele Kalorien hat ein Apfel?", std::nullopt}, // no first-person or today word
        {"Was sind Trainings?", std::nullopt},               // workouts need the user
        {"Wie wird das Wetter morgen?", std::nullopt},
        {"Translate this letter into English", std::nullopt},
        {"", std::nullopt},
    });
}

// This computer has no health data: a question about sleep or caffeine in general is the
// model's, only the user's own measurements are the health step's.
TEST(HealthTool, OnlyQuestionsAboutTheUsersOwnMeasurementsAreClaimed) {
    // Rows work in pairs that differ in little. "Hur många steg i veckan?" is refused here, while
    // the same question with "har jag gått" is recognised as steps in the test of the broad
    // measures. Likewise "Schritte heute" lacks a word for the user, which "Min puls idag?" has.
    // Loosening a pattern for one row should be checked against its partner.
    expectRecognised({
        {"Stört Koffein den Schlaf?", std::nullopt},
        {"Was ist ein normaler Puls?", std::nullopt},
        {"Schritte heute", std::nullopt},
        {"Is eight hours of sleep enough?", std::nullopt},
        {"Hur många steg i veckan?", std::nullopt}, // the Swedish "i" is "in"
        {"Påverkar koffein sömnen?", std::nullopt},
        {"Wie habe ich geschlafen?", plain(Case::sleep)},
        {"How did I sleep last night?", plain(Case::sleep)},
        {"Hur har jag sovit?", plain(Case::sleep)},
        {"Wie viel Koffein hatte ich heute?", Metric::catalog(u"caffeine"_s)},
        {"Min puls idag?", plain(Case::heart)},
        // Asking how to do something is advice, whatever the measure.
        {"How can I sleep better?", std::nullopt},
        {"How do I remind myself to drink water?", std::nullopt},
        {"Wie kann ich meinen Puls senken?", std::nullopt},
        {"Hur kan jag sova bättre?", std::nullopt},
        // Watering the plants is no water drunk, and how often to do it is advice.
        {"Can you please tell me how often to water the plants?", std::nullopt},
        {"Kannst du mir bitte sagen, wie oft ich die Pflanzen gießen soll?", std::nullopt},
        {"Hur ofta ska jag vattna växterna?", std::nullopt},
        {"I want to water my garden today", std::nullopt},
        {"Did I drink enough water today?", Metric::catalog(u"water"_s)},
        {"My water intake this week", Metric::catalog(u"water"_s)},
    });
}

// Falls are English: the German "falls" is "if", "Fell" is a coat and "Absturz" a crash.
TEST(HealthTool, FallsAreCountedOnlyWhereTheUserFell) {
    expectRecognised({
        {"Falls ich dich mal bitte, Anna eine SMS zu schreiben, brauchst du dann ihre Nummer?", std::nullopt},
        {"Was mache ich, falls es morgen regnet?", std::nullopt},
        {"Wie pflege ich das Fell meines Hundes?", std::nullopt},
        {"Mein Rechner hatte einen Absturz, was tun?", std::nullopt},
        {"How many falls did I have this year?", Metric::catalog(u"falls"_s)},
        {"Did my watch notice when I fell?", Metric::catalog(u"falls"_s)},
        {"Did I have any falls this month?", Metric::catalog(u"falls"_s)},
        {"Bin ich diese Woche gestürzt?", Metric::catalog(u"falls"_s)},
        {"Hatte ich einen Sturz?", Metric::catalog(u"falls"_s)},
    });
}

// Guards the catalog as data: ids are what Metric and word() look entries up by, and keys are
// patterns that are only compiled at run time.
TEST(HealthTool, CatalogHasUniqueIdsAndValidKeys) {
    const std::vector<HealthTool::Entry>& catalog = HealthTool::catalog();
    // Adding or removing an entry means changing this number too. ASSERT ends the test here, so a
    // wrong size hides the results of the checks below.
    ASSERT_EQ(catalog.size(), 38u);
    QSet<QString> ids;
    for (const HealthTool::Entry& entry : catalog) {
        SCOPED_TRACE(entry.id.toStdString());
        // Must run before the insert, or each entry would find its own id. With a duplicate, the
        // second of the two is the one reported.
        EXPECT_FALSE(ids.contains(entry.id));
        ids.insert(entry.id);
        // A pattern with a syntax error would otherwise still build and show up only as messages
        // that are not recognised.
        EXPECT_TRUE(Regex(entry.keys).isValid());
        EXPECT_FALSE(entry.de.isEmpty());
    }
}

// The lookup is exact, including upper and lower case: "water" has a name, "Water" does not.
// Whatever is not a catalog id, the empty string included, gets the general word "Health" and no
// error.
TEST(HealthTool, WordIsTheGermanNameOfACatalogEntry) {
    const std::pair<QString, QString> cases[] = {
        {u"water"_s, u"Getrunkenes Wasser"_s},
        {u"vo2"_s, u"Cardiofitness (VO₂max)"_s},
        {u"effort"_s, u"Körperliche Anstrengung"_s},
        {u"steps"_s, u"Health"_s}, // a broad measure, not a catalog id
        {u"Water"_s, u"Health"_s},
        {QString(), u"Health"_s},
    };
    for (const auto& [id, expected] : cases) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(HealthTool::word(id), expected);
    }
}

// The answer depends on the interface language alone. Each language is asked twice, with a
// different metric, question and flag, and both calls must give the same sentence.
TEST(HealthTool, AnswerSaysInTheUiLanguageThatThereIsNoHealthDataAndWritesNoLog) {
    const std::pair<const char*, QString> cases[] = {
        {"de-DE", u"Auf Gesundheitsdaten habe ich auf diesem Computer keinen Zugriff."_s},
        {"en-US", u"I have no access to health data on this computer."_s},
        {"sv-SE", u"Jag har ingen åtkomst till hälsodata på den här datorn."_s},
    };
    // One log serves all six calls, so the check at the end covers every one of them.
    ResearchLog log;
    for (const auto& [preferred, expected] : cases) {
        SCOPED_TRACE(preferred);
        // Has to come before the calls to answer, which take their language from this setting and
        // not from the question: German questions get an English or Swedish reply here.
        Lang::setPreferredLanguagesForTesting(QStringList{QString::fromLatin1(preferred)});
        EXPECT_EQ(TestTasks::wait(HealthTool::answer(plain(Case::sleep), u"Wie habe ich geschlafen?"_s, true, log)),
                  expected);
        EXPECT_EQ(TestTasks::wait(HealthTool::answer(Metric::catalog(u"bp"_s), u"Blutdruck?"_s, false, log)),
                  expected);
    }
    // The override outlives the test. Without this reset, later tests in the same process would
    // run with Swedish, the last language in the table.
    Lang::setPreferredLanguagesForTesting(std::nullopt);
    EXPECT_TRUE(log.entries().isEmpty());
}
