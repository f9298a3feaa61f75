/*
 * Checks the single-shot text jobs of ChatTasks: which instructions each kind of job sends, how
 * much of the text goes out, and what comes back. A job runs against a scripted model, whose
 * recorded call is then compared; the labels are checked separately and need no model.
 */
#include "engine/ChatTasks.h"
#include "platform/lm/ScriptedModel.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <gtest/gtest.h>

namespace {
class ChatTasksTest : public ::testing::Test {
protected:
    // Waits for the job and lets its error through. Unless a test says otherwise, there is no
    // target language and the reply is German.
    QString run(Art art, const QString& text, const QString& language = {}, Lang reply = Lang::de) {
        return TestTasks::wait(ChatTasks::run(art, text, language, reply));
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with a newly
    // installed model and its own queue and calls.
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};
}

TEST_F(ChatTasksTest, InstructionsFollowTheKindTheReplyLanguageAndTheTarget) {
    struct Case {
        Art art;
        QString language;
        Lang reply;
        QString instructions;
    };
    // Not every job uses both languages. Rewriting ignores them and keeps the text's own;
    // translating uses only the target, exactly as typed, so " Schwedisch " leaves double spaces,
    // and falls back to Englisch when it is blank. The last two rows share one instruction in the
    // reply language.
    const Case cases[] = {
        {Art::zusammenfassen, "", Lang::sv, "Fasse den Text in höchstens zwei Sätzen auf Schwedisch zusammen."},
        {Art::stichwoerter, "", Lang::de,
         "Nenne 3 bis 5 kurze Stichwörter für den Text auf Deutsch, durch Komma getrennt. Gib nur die Stichwörter aus."},
        {Art::umformulieren, "Englisch", Lang::en,
         "Formuliere den Text klarer und freundlicher um, in derselben Sprache wie der Text. Gib nur den neuen Text aus."},
        {Art::uebersetzen, "Schwedisch", Lang::de, "Übersetze den Text in die Sprache Schwedisch. Gib nur die Übersetzung aus."},
        {Art::uebersetzen, " Schwedisch ", Lang::de, "Übersetze den Text in die Sprache  Schwedisch . Gib nur die Übersetzung aus."},
        {Art::uebersetzen, "", Lang::sv, "Übersetze den Text in die Sprache Englisch. Gib nur die Übersetzung aus."},
        {Art::uebersetzen, " \t ", Lang::de, "Übersetze den Text in die Sprache Englisch. Gib nur die Übersetzung aus."},
        {Art::antwort, "", Lang::en, "Antworte kurz auf Englisch."},
        {Art::suchfilter, "Deutsch", Lang::sv, "Antworte kurz auf Schwedisch."},
    };
    for (const Case& c : cases) {
        // Each run needs a reply of its own; what it says does not matter here.
        model->queueReply(QStringLiteral("ok"));
        run(c.art, QStringLiteral("Ein Text."), c.language, c.reply);
        EXPECT_EQ(model->calls().last().instructions, c.instructions);
    }
}

TEST_F(ChatTasksTest, SendsAtMost2500CharactersToAFreshPermissiveSessionAndReturnsTheAnswerAsItIs) {
    model->queueReply(QStringLiteral("  Kurz gesagt: nichts.\n"));
    // Character 2500 is the ä. It must still be sent, and the 500 letters after it must not.
    const QString text = QString(2499, QLatin1Char('x')) + QStringLiteral("ä") + QString(500, QLatin1Char('y'));

    const QString answer = run(Art::zusammenfassen, text);

    // The spaces and the line break around the answer are kept.
    EXPECT_EQ(answer, QStringLiteral("  Kurz gesagt: nichts.\n"));
    const ScriptedCall call = model->calls().first();
    EXPECT_EQ(call.prompt, QString(2499, QLatin1Char('x')) + QStringLiteral("ä"));
    EXPECT_EQ(call.model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
    EXPECT_EQ(call.model.useCase(), SystemLanguageModel::UseCase::general);
    EXPECT_TRUE(call.toolNames.isEmpty());
    EXPECT_FALSE(call.options.greedy);
    EXPECT_EQ(call.transcript.entries.size(), 2);
}

// Unlike the conversation summary, a job has no substitute text, so the caller has to handle the
// error.
TEST_F(ChatTasksTest, AModelErrorReachesTheCaller) {
    model->queueError(GenerationError::Kind::guardrailViolation);

    try {
        run(Art::umformulieren, QStringLiteral("Das geht so nicht."));
        FAIL() << "no error";
    } catch (const GenerationError& error) {
        EXPECT_EQ(error.kind(), GenerationError::Kind::guardrailViolation);
    }
}

TEST(ChatTasksLabel, NamesTheJobInTheUiLanguage) {
    struct Case {
        Art art;
        QString de, en, sv;
    };
    // The last three kinds have no translation and show the same plain word in all three
    // languages.
    const Case cases[] = {
        {Art::zusammenfassen, "Zusammenfassen", "Summarising", "Sammanfattar"},
        {Art::stichwoerter, "Stichwörter", "Keywords", "Nyckelord"},
        {Art::umformulieren, "Umformulieren", "Rewriting", "Skriver om"},
        {Art::uebersetzen, "Übersetzen", "Translating", "Översätter"},
        {Art::suchfilter, "Suchfilter", "Search filter", "Sökfilter"},
        {Art::antwort, "antwort", "antwort", "antwort"},
        {Art::aktuell, "aktuell", "aktuell", "aktuell"},
        {Art::nachschlagen, "nachschlagen", "nachschlagen", "nachschlagen"},
    };
    for (const Case& c : cases) {
        // The first entry spells out the pair type, and the other two are converted to it.
        for (const auto& [lang, expected] : {std::pair{Lang(Lang::de), c.de}, {Lang(Lang::en), c.en}, {Lang(Lang::sv), c.sv}}) {
            // Has to be a named object, so that the language is in force until the end of the loop
            // body, when label has been called.
            const UiLanguage ui(lang);
            EXPECT_EQ(ChatTasks::label(c.art), expected) << lang.rawValue().toStdString();
        }
    }
}
