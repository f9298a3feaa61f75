/*
 * Runs TranslatorModel through whole conversations, with a scripted language model in place of a
 * real one and the fixture's recorded microphone and held audio output around it. A test queues
 * the reply or error first, then starts translate() or toggle(), waits for the returned task, and
 * reads the turns, the busy flag, the error and the calls the script received. Speech goes on
 * after the task has ended, so its effects are polled for with qWaitFor. The speaker and the
 * stored defaults are shared by the tests, which is why the defaults are cleared around each one.
 */
#include "platform/lm/ScriptedModel.h"
#include "platform/speech/Espeak.h"
#include "platform/store/UserDefaults.h"
#include "support/BrokenSpeechModel.h"
#include "support/HeldAudioOutput.h"
#include "support/QtPrinters.h"
#include "support/SpeechFixture.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "translator/Speaker.h"
#include "translator/SpeechHelpers.h"
#include "translator/TranslatorModel.h"

#include <QTest>

namespace {
// These lookups run during static initialisation, before any fixture exists, so byID must work
// without an application object and without another file's globals.
const TranslatorLanguage deutsch = TranslatorLanguage::byID(QStringLiteral("de-DE"));
const TranslatorLanguage english = TranslatorLanguage::byID(QStringLiteral("en-GB"));
const TranslatorLanguage svenska = TranslatorLanguage::byID(QStringLiteral("sv-SE"));

// Clears the stored defaults before the test body and again after it. Without that, a pair saved
// by one test would become the starting pair of the next, and the tests that count on Deutsch and
// Svenska would translate between other languages.
class TranslatorModelTest : public SpeechFixture {
protected:
    TranslatorModelTest() { UserDefaults::open()->clear(); }
    ~TranslatorModelTest() override { UserDefaults::open()->clear(); }

    // Asks the store and not the model, so a check proves that the value was written and is not
    // just held in the model's memory.
    static QString stored(const QString& key) { return UserDefaults::open()->value(key).toString(); }

    // Installed as a member, so the script is in place before a test body builds its model.
    std::shared_ptr<ScriptedModel> scripted = ScriptedModel::install();
    UiLanguage englishUI{Lang::en};
};
}

// Lookup is by exact id: "sv-se" differs from "sv-SE" only in case and still falls back to
// Deutsch, just as "xx" does. The position of an entry matters as well, since the language pickers
// are addressed by index.
TEST_F(TranslatorModelTest, TheTableHasElevenLanguagesAndAnUnknownIdIsDeutsch) {
    ASSERT_EQ(TranslatorLanguage::all().size(), 11);
    EXPECT_EQ(TranslatorLanguage::all().at(4), (TranslatorLanguage{QStringLiteral("nb-NO"), QStringLiteral("Norsk"), QStringLiteral("Norwegisch")}));
    EXPECT_EQ(TranslatorLanguage::byID(QStringLiteral("fr-FR")).modelName, QStringLiteral("Französisch"));
    EXPECT_EQ(TranslatorLanguage::byID(QStringLiteral("sv-se")), deutsch);
    EXPECT_EQ(TranslatorLanguage::byID(QStringLiteral("xx")), deutsch);
}

TEST_F(TranslatorModelTest, TheFirstPairFollowsTheUiLanguage) {
    // Only a Swedish interface puts Svenska first; German and English both start with Deutsch. The
    // loop also needs a model not to store its default pair: if the first case saved Svenska and
    // Deutsch, the German case would start from those.
    const std::pair<Lang, std::pair<TranslatorLanguage, TranslatorLanguage>> cases[] = {
        {Lang::sv, {svenska, deutsch}}, {Lang::de, {deutsch, svenska}}, {Lang::en, {deutsch, svenska}}};
    for (const auto& [ui, pair] : cases) {
        UiLanguage language(ui);
        const TranslatorModel model;
        EXPECT_EQ(model.first(), pair.first) << ui.rawValue().toStdString();
        EXPECT_EQ(model.second(), pair.second) << ui.rawValue().toStdString();
    }
}

TEST_F(TranslatorModelTest, ThePairIsStoredSwappedAndRestored) {
    {
        // The inner scope destroys this model before the next one is built, so the pair can only
        // come back through the store. French and Polish, once swapped, must return as Polski
        // first and Français second.
        TranslatorModel model;
        model.setFirst(TranslatorLanguage::byID(QStringLiteral("fr-FR")));
        model.setSecond(TranslatorLanguage::byID(QStringLiteral("pl-PL")));
        EXPECT_EQ(stored(QStringLiteral("tr.first")), QStringLiteral("fr-FR"));
        model.swapLanguages();
        EXPECT_EQ(model.first().id, QStringLiteral("pl-PL"));
        EXPECT_EQ(model.second().id, QStringLiteral("fr-FR"));
    }
    const TranslatorModel restored;
    EXPECT_EQ(restored.first().name, QStringLiteral("Polski"));
    EXPECT_EQ(restored.second().name, QStringLiteral("Français"));

    // An id that is not in the table is read as Deutsch but stays in the store as it was: building
    // a model must not write its fallback over the saved value.
    UserDefaults::write(*UserDefaults::open(), QStringLiteral("tr.first"), QStringLiteral("tlh-KX"));
    const TranslatorModel unknown;
    EXPECT_EQ(unknown.first(), deutsch);
    EXPECT_EQ(stored(QStringLiteral("tr.first")), QStringLiteral("tlh-KX"));
}

TEST_F(TranslatorModelTest, ATurnShowsTheEllipsisUntilItsTranslationIsReadAloudInTheTargetVoice) {
    TranslatorModel model;
    scripted->queueReply(QStringLiteral("Var är stationen?"));
    QStringList translationsSeen;
    // Records the translation at each change, because the "…" is already replaced when the wait
    // returns. Calling last() here needs at least one turn, which holds as long as this test never
    // clears them.
    QObject::connect(&model, &TranslatorModel::turnsChanged, [&] { translationsSeen.append(model.turns().last().translation); });
    TestTasks::wait(model.translate(QStringLiteral("Wo ist der Bahnhof?"), true));

    ASSERT_EQ(model.turns().size(), 1);
    EXPECT_EQ(translationsSeen.first(), QStringLiteral("…"));
    const TranslatorTurn turn = model.turns().first();
    EXPECT_TRUE(turn.fromFirst);
    EXPECT_EQ(turn.original, QStringLiteral("Wo ist der Bahnhof?"));
    EXPECT_EQ(turn.translation, QStringLiteral("Var är stationen?"));
    EXPECT_TRUE(model.usedModelFallback());
    EXPECT_FALSE(model.busy());
    ASSERT_EQ(scripted->calls().size(), 1);
    // The instructions name the target by its modelName, which is German whatever the interface
    // language: Svenska appears as "Schwedisch".
    EXPECT_TRUE(scripted->calls().first().instructions.contains(QStringLiteral("Schwedisch")));
    EXPECT_EQ(scripted->calls().first().prompt, QStringLiteral("Wo ist der Bahnhof?"));
    // Playback starts after the translation task is done, so it is polled for. The assertion also
    // guards the last() calls below, which need a non-empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !output().played().isEmpty(); }, 10000));
    EXPECT_EQ(output().played().last().text, QStringLiteral("Var är stationen?"));
    EXPECT_EQ(output().played().last().voice, Espeak::voiceFor(QStringLiteral("sv-SE")));
}

TEST_F(TranslatorModelTest, TheSecondSpeakerIsTranslatedIntoTheFirstLanguage) {
    TranslatorModel model;
    scripted->queueReply(QStringLiteral("Gleis drei."));
    TestTasks::wait(model.translate(QStringLiteral("Spår tre."), false));
    EXPECT_FALSE(model.turns().first().fromFirst);
    // With false as the second argument the direction turns round: the target is the first
    // language, and the voice checked below follows the target too.
    EXPECT_TRUE(scripted->calls().first().instructions.contains(QStringLiteral("Deutsch")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !output().played().isEmpty(); }, 10000));
    EXPECT_EQ(output().played().last().voice, Espeak::voiceFor(QStringLiteral("de-DE")));
}

TEST_F(TranslatorModelTest, AFailedTranslationSaysSoAndIsNotReadInThePartnersVoice) {
    TranslatorModel model;
    scripted->queueError(GenerationError::Kind::decodingFailure);
    TestTasks::wait(model.translate(QStringLiteral("Wo ist der Bahnhof?"), true));
    EXPECT_EQ(model.turns().first().translation, QStringLiteral("Translation failed."));
    EXPECT_TRUE(model.usedModelFallback());
    EXPECT_FALSE(model.busy());
    // That nothing is spoken cannot be waited for, so this gives an utterance started by mistake
    // 300 ms to show up.
    QTest::qWait(300);
    EXPECT_TRUE(output().played().isEmpty());
    EXPECT_EQ(Speaker::shared().speakingID(), std::nullopt);
}

TEST_F(TranslatorModelTest, ATranslationReadAloudWithoutASoundCardSaysSo) {
    Speaker::shared().setOutput(std::make_unique<HeldAudioOutput>(false));
    // Built before the foreign utterance fails, so that the model is there to notice the failure.
    // Built afterwards, its empty error would prove nothing.
    TranslatorModel model;
    // A failure of speech another screen started is not the translator's.
    Speaker::shared().say(QStringLiteral("Hello"), QStringLiteral("en-GB"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Speaker::shared().speakingID(); }, 10000));
    EXPECT_EQ(model.error(), std::nullopt);

    scripted->queueReply(QStringLiteral("Var är stationen?"));
    TestTasks::wait(model.translate(QStringLiteral("Wo ist der Bahnhof?"), true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.error().has_value(); }, 10000));
    EXPECT_EQ(model.error(), QStringLiteral("No audio output found."));
    EXPECT_EQ(Speaker::shared().speakingID(), std::nullopt);
}

TEST_F(TranslatorModelTest, WithReadAloudOffNothingIsSpoken) {
    TranslatorModel model;
    model.setSpeakAloud(false);
    scripted->queueReply(QStringLiteral("Hej"));
    TestTasks::wait(model.translate(QStringLiteral("Hallo"), true));
    EXPECT_EQ(model.turns().first().translation, QStringLiteral("Hej"));
    QTest::qWait(300);
    EXPECT_TRUE(output().played().isEmpty());
}

TEST_F(TranslatorModelTest, OverlappingTranslationsStayBusyUntilTheLastEnds) {
    TranslatorModel model;
    scripted->queueReply(QStringLiteral("Ett"));
    scripted->queueReply(QStringLiteral("Två"));
    // Holds, for each time the model goes idle, how many turns had their translation by then. The
    // expected {2} means idle was reported once, with both filled; a flag dropped by the first
    // reply would add an entry of 1.
    QList<int> filledWhenIdle;
    QObject::connect(&model, &TranslatorModel::busyChanged, [&] {
        if (!model.busy())
            filledWhenIdle.append(int(std::count_if(model.turns().cbegin(), model.turns().cend(),
                                                    [](const TranslatorTurn& turn) { return turn.translation != QStringLiteral("…"); })));
    });
    // Both tasks are started before either is waited for, which is what makes them overlap.
    auto one = model.translate(QStringLiteral("Eins"), true);
    auto two = model.translate(QStringLiteral("Zwei"), true);
    EXPECT_TRUE(model.busy());
    TestTasks::wait(std::move(one));
    TestTasks::wait(std::move(two));
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(filledWhenIdle, QList<int>{2});
}

TEST_F(TranslatorModelTest, ClearingWhileATranslationRunsKeepsTheConversationEmpty) {
    TranslatorModel model;
    scripted->queueReply(QStringLiteral("Hej"));
    auto running = model.translate(QStringLiteral("Hallo"), true);
    // The reply is still to come when its turn disappears. It must neither bring the turn back nor
    // write into the empty list, yet the busy flag still has to fall.
    model.setTurns({});
    TestTasks::wait(std::move(running));
    EXPECT_TRUE(model.turns().isEmpty());
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(model.usedModelFallback());
}

TEST_F(TranslatorModelTest, WhatTheFirstSpeakerSaysBecomesTheirTurnWhicheverButtonEndsIt) {
    TranslatorModel model;
    // The default pair cannot be listened to, since neither Deutsch nor Svenska has a recogniser
    // here, so the first side is set to English.
    model.setFirst(english);
    scripted->queueReply(QStringLiteral("Geh zehn Meter vorwärts"));
    TestTasks::wait(model.toggle(true));
    // listening() has three states: true for the first speaker, false for the second, and empty
    // when nobody is heard.
    ASSERT_EQ(model.listening(), std::optional<bool>(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.live() == QStringLiteral("go forward ten meters"); }, 60000))
        << model.live().toStdString();
    // The second speaker's button ends the first speaker's turn.
    TestTasks::wait(model.toggle(false));
    EXPECT_EQ(model.listening(), std::nullopt);
    EXPECT_FALSE(microphone()->isRunning());
    EXPECT_EQ(model.live(), QString());
    ASSERT_EQ(model.turns().size(), 1);
    EXPECT_TRUE(model.turns().first().fromFirst);
    EXPECT_EQ(model.turns().first().original, QStringLiteral("go forward ten meters"));
    EXPECT_EQ(model.turns().first().translation, QStringLiteral("Geh zehn Meter vorwärts"));
    EXPECT_TRUE(scripted->calls().first().instructions.contains(QStringLiteral("Schwedisch")));
}

// The window can close in the pause for a turn's last words: the pause ends with the model,
// nothing stays suspended behind it, and the turn is neither asked for nor written.
TEST_F(TranslatorModelTest, AModelReleasedWhileWaitingForTheLastWordsLeavesNothingWaiting) {
    // Held by pointer so that the test can destroy the model while the task from toggle() is still
    // suspended; the task object outlives it.
    auto model = std::make_unique<TranslatorModel>();
    model->setFirst(english);
    TestTasks::wait(model->toggle(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->live() == QStringLiteral("go forward ten meters"); }, 60000))
        << model->live().toStdString();
    QCoro::Task<> ending = model->toggle(true);
    ASSERT_FALSE(ending.isReady());

    model.reset();
    EXPECT_TRUE(ending.isReady());
    // Gives a leftover continuation time to betray itself by calling the scripted model.
    QTest::qWait(600);
    EXPECT_TRUE(scripted->calls().isEmpty());
}

TEST_F(TranslatorModelTest, AListeningThatCannotStartSaysWhy) {
    struct Case {
        const char* what;
        RecordedMicrophone::Setup microphone;
        bool firstSpeaker;
        const char* error;
    };
    // The last two rows leave the microphone in order and rely on the default pair: the first
    // speaker is Deutsch and the second Svenska. All four must fail before the microphone is
    // started even once.
    const Case cases[] = {
        {"refused", {.accessible = false}, true, "Speech recognition isn't allowed (Settings → Privacy)."},
        {"no microphone", {.present = false}, true, "No microphone found."},
        {"Deutsch", {}, true, "Speech recognition isn't available for Deutsch."},
        {"Svenska", {}, false, "Speech recognition isn't available for Svenska."},
    };
    for (const Case& c : cases) {
        useMicrophone(c.microphone);
        TranslatorModel model;
        TestTasks::wait(model.toggle(c.firstSpeaker));
        EXPECT_EQ(model.listening(), std::nullopt) << c.what;
        EXPECT_EQ(model.error(), QString::fromUtf8(c.error)) << c.what;
        EXPECT_EQ(model.live(), QString()) << c.what;
        EXPECT_EQ(microphone()->starts(), 0) << c.what;
    }
}

TEST_F(TranslatorModelTest, AFailingRecogniserClosesTheMicrophone) {
    // Declared before the model, so it is destroyed after it and its folder outlasts the
    // recogniser that reads from it.
    const BrokenSpeechModel broken;
    SpeechHelpers::setModelsFolderForTesting(broken.path());
    TranslatorModel model;
    model.setFirst(english);
    TestTasks::wait(model.toggle(true));
    // The start itself succeeds; the failure arrives later, so the end of listening has to be
    // waited for.
    ASSERT_EQ(model.listening(), std::optional<bool>(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.listening(); }, 30000));
    EXPECT_FALSE(microphone()->isRunning());
    EXPECT_TRUE(model.turns().isEmpty());
}
