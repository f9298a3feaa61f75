/*
 * Tests the three interface languages: their codes and fixed words, the choice of the interface
 * language, and the detection of a message's language. The interface language comes from a list of
 * preferred languages, which the tests replace through a process-wide override that has to be
 * cleared afterwards. Detection trims the text, hands its first 400 characters to a recognizer,
 * and accepts the best hypothesis from 60 percent on; otherwise the caller's fallback is returned.
 * Several tests pass their own recognizer, to see what it is given or to fix what it answers.
 */
#include "engine/Lang.h"

#include <QHash>
#include <array>
#include <QTime>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Restores the system's preferred languages after each test.
class LangTest : public ::testing::Test {
protected:
    // Runs after a failed check too, so an override cannot leak into the next test. nullopt
    // removes the override, whereas an empty list would stand for a system without preferences.
    void TearDown() override { Lang::setPreferredLanguagesForTesting(std::nullopt); }
    static void prefer(const QStringList& languages) { Lang::setPreferredLanguagesForTesting(languages); }
};

// A fallback that is never the expected answer, so returning the fallback fails the check.
Lang otherThan(Lang lang) {
    // Steps to the next language in a circle: sv has index 2, and (2 + 1) % 3 gives 0, which is
    // de. Applied twice it gives the remaining third language, so a caller can try both wrong
    // fallbacks.
    return Lang::allCases[(lang.index() + 1) % 3];
}

// For tests that look just at the text handed to the recognizer and ignore the detected language.
std::vector<LanguageHypothesis> noHypotheses(const QString&) {
    return {};
}

} // namespace

TEST_F(LangTest, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(Lang::allCases, (std::array<Lang::Value, 3>{Lang::de, Lang::en, Lang::sv}));
    for (Lang lang : Lang::allCases) {
        EXPECT_EQ(Lang::fromRaw(lang.rawValue()), lang);
        EXPECT_EQ(Lang::allCases[lang.index()], lang);
    }
    // Pins one code literally, because the round trip above would also pass if two languages had
    // swapped codes.
    EXPECT_EQ(Lang(Lang::sv).rawValue(), QStringLiteral("sv"));
    EXPECT_EQ(Lang::fromRaw(QStringLiteral("sv")), Lang::sv);
    for (const char* raw : {"DE", "De", "", "d", "de ", "fr", "deu"})
        EXPECT_FALSE(Lang::fromRaw(QString::fromUtf8(raw))) << raw;
}

TEST_F(LangTest, EqualLanguagesHashAlike) {
    QHash<Lang, int> seen;
    for (Lang lang : Lang::allCases) seen.insert(lang, lang.index());
    // The key made from the code "en" must find the existing entry and overwrite its value 1 with
    // 7. If equal languages hashed differently, a fourth entry could appear.
    seen.insert(*Lang::fromRaw(QStringLiteral("en")), 7);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.value(Lang::en), 7);
}

TEST_F(LangTest, WordsOfEachLanguage) {
    struct Row {
        // A pointer to a member function, so that each row names one property and the loop calls
        // it on all three languages.
        QString (Lang::*property)() const;
        const char* de;
        const char* en;
        const char* sv;
    };
    const Row rows[] = {
        {&Lang::name, "Deutsch", "Englisch", "Schwedisch"},
        {&Lang::hint, "", "\n(Answer in English.)", "\n(Svara på svenska.)"},
        {&Lang::subject, "Betreff", "Subject", "Ämne"},
        {&Lang::placePlaceholder, "[Ort]", "[Place]", "[Ort]"},
        {&Lang::namePlaceholder, "[Name]", "[Name]", "[Namn]"},
        {&Lang::page, "Seite", "Page", "Sida"},
        {&Lang::per, "pro", "per", "per"},
        {&Lang::count, "Anzahl", "Count", "Antal"},
        {&Lang::sum, "Summe", "Sum", "Summa"},
        {&Lang::total, "Gesamt", "Total", "Totalt"},
        {&Lang::letter, "Brief", "Letter", "Brev"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ((Lang(Lang::de).*row.property)(), QString::fromUtf8(row.de));
        EXPECT_EQ((Lang(Lang::en).*row.property)(), QString::fromUtf8(row.en));
        EXPECT_EQ((Lang(Lang::sv).*row.property)(), QString::fromUtf8(row.sv));
    }
    EXPECT_TRUE(Lang(Lang::de).hint().isEmpty());
    EXPECT_EQ(Lang(Lang::de).locale(), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Lang(Lang::en).locale(), QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(Lang(Lang::sv).locale(), QLocale(QLocale::Swedish, QLocale::Sweden));
}

TEST_F(LangTest, InstructionTextsDifferPerLanguageAndShareTheNothingMarker) {
    for (Lang lang : Lang::allCases) {
        // The marker is the same German word in all three languages, not a translation, so a
        // change to one language's text must keep it as the ending.
        EXPECT_TRUE(lang.factInstructions().endsWith(QStringLiteral("KEINE."))) << lang.rawValue().toStdString();
        EXPECT_TRUE(lang.factInstructions().contains(QStringLiteral("Wenka")));
        EXPECT_TRUE(lang.rememberInstructions().contains(QStringLiteral("Bello")));
    }
    EXPECT_TRUE(Lang(Lang::de).factInstructions().startsWith(QStringLiteral("Du wandelst Nachrichten in Notizen um.")));
    EXPECT_TRUE(Lang(Lang::en).rememberInstructions().endsWith(QStringLiteral("Add nothing, leave nothing out.")));
    EXPECT_TRUE(Lang(Lang::sv).rememberInstructions().endsWith(QStringLiteral("Lägg inte till något och utelämna inget.")));
}

TEST_F(LangTest, UiFollowsTheFirstPreferredLanguageItKnows) {
    struct Case {
        QStringList preferred;
        Lang expected;
    };
    // The list is walked in order and the first entry that starts with a known code decides; the
    // region is ignored, so "de_AT" gives de. "d" is too short to match, and a list without any
    // known language gives English.
    const Case cases[] = {
        {{QStringLiteral("sv-SE"), QStringLiteral("de-DE")}, Lang::sv},
        {{QStringLiteral("fr-FR"), QStringLiteral("en-US")}, Lang::en},
        {{QStringLiteral("fr-FR")}, Lang::en},
        {{QStringLiteral("fr-FR"), QStringLiteral("de")}, Lang::de},
        {{QStringLiteral("DE-de"), QStringLiteral("sv")}, Lang::sv}, // case-sensitive
        {{QStringLiteral("d"), QStringLiteral("de_AT")}, Lang::de},
        {{}, Lang::en},
    };
    for (const Case& c : cases) {
        prefer(c.preferred);
        EXPECT_EQ(Lang::ui(), c.expected) << c.preferred.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(Lang::fromPreferredLanguages(c.preferred), c.expected);
    }
}

TEST_F(LangTest, UiIsReadAgainOnEveryUseAndDefaultsToTheSystem) {
    prefer({QStringLiteral("de-DE")});
    EXPECT_EQ(Lang::ui(), Lang::de);
    prefer({QStringLiteral("sv-SE")});
    EXPECT_EQ(Lang::ui(), Lang::sv);
    // Cleared here and not just in TearDown, because the next check compares with the system's own
    // list.
    Lang::setPreferredLanguagesForTesting(std::nullopt);
    EXPECT_EQ(Lang::ui(), Lang::fromPreferredLanguages(QLocale::system().uiLanguages()));
}

// A device set to the C locale (LANG=C.UTF-8) showed today's mails at "08:59:00": clock
// times take hours and minutes in every interface language.
TEST_F(LangTest, ClockTimesShowHoursAndMinutesWhateverTheDevicesLocale) {
    for (const char* preferred : {"de-DE", "en-GB", "sv-SE"}) {
        prefer({QString::fromUtf8(preferred)});
        const QString shown = Lang::clockLocale().toString(QTime(8, 59), QLocale::ShortFormat);
        EXPECT_TRUE(shown.contains(QStringLiteral("59"))) << preferred << ": " << shown.toStdString();
        // Exactly one separator means hours and minutes: "08:59" has one, "08:59:00" has two. The
        // dot counts as well, since some locales write times with it. Looking for "59" alone would
        // let the seconds through.
        EXPECT_EQ(shown.count(QLatin1Char(':')) + shown.count(QLatin1Char('.')), 1) << preferred << ": " << shown.toStdString();
    }
}

TEST_F(LangTest, TPicksTheTextOfTheUiLanguage) {
    const QString de = QStringLiteral("Übersetzer"), en = QStringLiteral("Translator"), sv = QStringLiteral("Översättare");
    // The order of preferences matches no argument order, so a function that returned a fixed
    // argument would fail one of the three checks.
    prefer({QStringLiteral("en-US")});
    EXPECT_EQ(Lang::t(de, en, sv), en);
    prefer({QStringLiteral("de-CH")});
    EXPECT_EQ(Lang::t(de, en, sv), de);
    prefer({QStringLiteral("sv-FI")});
    EXPECT_EQ(Lang::t(de, en, sv), sv);
}

TEST_F(LangTest, DetectsEverydayMessages) {
    struct Case {
        const char* text;
        Lang expected;
    };
    // Each text is detected with both wrong fallbacks, so a pass has to come from recognition and
    // cannot be the fallback handed back.
    const Case cases[] = {
        {"Wie wird das Wetter morgen in Berlin?", Lang::de},
        {"Kannst du mir helfen?", Lang::de},
        {"Erinnere mich morgen an den Zahnarzttermin.", Lang::de},
        {"Ich habe heute keine Zeit.", Lang::de},
        {"Wo ist die nächste Apotheke?", Lang::de},
        {"What's the weather tomorrow?", Lang::en},
        {"Can you help me?", Lang::en},
        {"Remind me to call my mother tonight.", Lang::en},
        {"I don't have time today.", Lang::en},
        {"Where is the nearest pharmacy?", Lang::en},
        {"Hur blir vädret i morgon?", Lang::sv},
        {"Kan du hjälpa mig?", Lang::sv},
        {"Påminn mig om tandläkaren i morgon.", Lang::sv},
        {"Jag har inte tid idag.", Lang::sv},
        {"Var ligger närmaste apotek?", Lang::sv},
        {"\n  Tack, det var till hjälp!\n", Lang::sv},
    };
    for (const Case& c : cases)
        for (Lang fallback : {otherThan(c.expected), otherThan(otherThan(c.expected))})
            EXPECT_EQ(Lang::detect(QString::fromUtf8(c.text), fallback), c.expected) << c.text;
}

TEST_F(LangTest, UnclearTextGivesTheFallback) {
    // Some of these are too short to be judged; others, such as "Pizza" or the digits, are long
    // enough but point to no language clearly. Trying all three fallbacks rules out a fixed
    // default.
    for (const char* text : {"Hi", " abc ", "\n\tja\n", "Okay", "Pizza", "Stockholm", "12345 678", "🙂🙂🙂🙂🙂"}) {
        for (Lang fallback : Lang::allCases)
            EXPECT_EQ(Lang::detect(QString::fromUtf8(text), fallback), fallback) << text;
    }
}

TEST_F(LangTest, ShortTextIsNeverShownToTheRecognizer) {
    int calls = 0;
    const auto counting = [&](const QString&) {
        ++calls;
        // Answers German with full certainty, so a result of sv proves that this answer was not
        // used.
        return std::vector<LanguageHypothesis>{{QStringLiteral("de"), 1.0}};
    };
    // Three user-perceived characters, even when they take many UTF-16 units or come padded.
    const QString family = QStringLiteral("👨\u200D👩\u200D👧");
    for (const QString& text : {QStringLiteral("ab"), QStringLiteral("  abc \n"), family + family + family, QString()})
        EXPECT_EQ(Lang::detect(text, Lang::sv, counting), Lang::sv);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Lang::detect(QStringLiteral("abcd"), Lang::sv, counting), Lang::de);
    EXPECT_EQ(calls, 1);
}

TEST_F(LangTest, RecognizerSeesTheFirst400CharactersOfTheTrimmedText) {
    QString seen;
    const auto capturing = [&](const QString& window) {
        seen = window;
        return noHypotheses(window);
    };
    const QString flag = QStringLiteral("🇸🇪");
    QString body;
    // A flag is one character of 4 UTF-16 units. The 399 flags and the "x" make 400 characters in
    // 1597 units, so a window cut by units would end far too early, and "y" must already be left
    // out.
    for (int i = 0; i < 399; ++i) body += flag;
    Lang::detect(QStringLiteral("\n  ") + body + QStringLiteral("xy tail  "), Lang::de, capturing);
    EXPECT_EQ(seen, body + QStringLiteral("x"));
}

// Only the text's start is read: the window is the same as if the whole text were trimmed
// and cut, whether characters are long, or white space follows the window or ends the text.
TEST_F(LangTest, RecognizerSeesTheSameWindowHoweverTheTextGoesOn) {
    // One character of 21 UTF-16 units: a letter with 20 combining accents. A window of 400 of
    // them is 8400 units long, so a sample sized for ordinary letters does not hold it.
    const QString accented = QStringLiteral("a") + QString(20, QChar(0x0301));
    QString longCharacters;
    for (int i = 0; i < 400; ++i) longCharacters += accented;
    // Leaves one place free in the window of 400; the cases below differ in what fills it. A space
    // there is kept if more text follows, as in "w x", but trimmed away if nothing but white space
    // does.
    const QString letters = QString(399, u'w');
    struct Case {
        const char* name;
        QString text;
        QString window;
    };
    const Case cases[] = {
        {"characters longer than the sample read", u"  "_s + longCharacters + accented + u" tail"_s, longCharacters},
        {"white space ending the text after a short one", u"\n "_s + letters + u"   \n "_s, letters},
        {"white space ending the text right after the window", letters + u"z   \t"_s, letters + u"z"_s},
        {"white space inside the text at the window's end", letters + u" x"_s, letters + u" "_s},
        {"a book's worth after the window", u"\t"_s + letters + QString(1'000'000, u'q'), letters + u"q"_s},
    };
    for (const Case& c : cases) {
        QString seen;
        Lang::detect(c.text, Lang::de, [&](const QString& window) {
            seen = window;
            return noHypotheses(window);
        });
        EXPECT_EQ(seen, c.window) << c.name;
    }
}

TEST_F(LangTest, LongTextIsJudgedByItsBeginning) {
    QString german;
    while (german.size() < 400)
        german += QStringLiteral("Das ist ein langer deutscher Text über das Wetter in Berlin und die Reise nach Hamburg. ");
    // Cut to exactly 400, so that with the German part in front the window contains no English at
    // all. The English part is longer than the window as well, which makes the reversed order a
    // fair counterpart.
    german.truncate(400);
    QString english;
    for (int i = 0; i < 30; ++i)
        english += QStringLiteral(" This part is written in English and talks about the weather in London and the trip to York.");
    EXPECT_EQ(Lang::detect(german + english, Lang::sv), Lang::de);
    EXPECT_EQ(Lang::detect(english + german, Lang::sv), Lang::en);
}

TEST_F(LangTest, BestHypothesisMustReachSixtyPercent) {
    struct Case {
        std::vector<LanguageHypothesis> hypotheses;
        Lang expected;
    };
    // The limit is inclusive: 0.59 gives the fallback and 0.6 is accepted. A language outside the
    // three gives the fallback however certain the recognizer is, as French at 0.9 shows.
    const Case cases[] = {
        {{{QStringLiteral("de"), 0.59}, {QStringLiteral("en"), 0.41}}, Lang::sv},
        {{{QStringLiteral("de"), 0.6}, {QStringLiteral("en"), 0.4}}, Lang::de},
        {{{QStringLiteral("en"), 0.3}, {QStringLiteral("sv"), 0.65}, {QStringLiteral("de"), 0.05}}, Lang::sv},
        {{{QStringLiteral("fr"), 0.9}}, Lang::sv},
        {{}, Lang::sv},
    };
    for (const Case& c : cases) {
        // Gives the prepared hypotheses whatever the text says; the text just has to be long
        // enough to reach the recognizer.
        const auto source = [&](const QString&) { return c.hypotheses; };
        EXPECT_EQ(Lang::detect(QStringLiteral("Guten Tag zusammen"), Lang::sv, source), c.expected);
        // Where it cannot be told, no language is, whatever a caller would fall back to.
        const std::optional<Lang> told = Lang::recognized(QStringLiteral("Guten Tag zusammen"), source);
        EXPECT_EQ(told.value_or(Lang::sv), c.expected);
        // Detects with two different fallbacks: if a language was recognized both calls agree on
        // it, and if not they return de and en. Agreement therefore has to coincide with
        // recognized() holding a value, which also covers rows where the expected language equals
        // the fallback sv.
        EXPECT_EQ(Lang::recognized(QStringLiteral("Guten Tag zusammen"), source).has_value(),
                  Lang::detect(QStringLiteral("Guten Tag zusammen"), Lang::de, source) ==
                      Lang::detect(QStringLiteral("Guten Tag zusammen"), Lang::en, source));
    }
}
