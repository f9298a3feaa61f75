/*
 * Runs questions, summaries and translations through the intent runner against a scripted model,
 * and compares the complete result: the text, the failure flag and, for some failures, a further
 * explanation. A test first queues what the model will return, then waits for the task and checks
 * the outcome, sometimes along with the instructions the model received. Chats, contacts and the
 * data folder are reached through shared access points, so the tests put back what they change
 * there.
 */
#include "app/VelmoraIntentRunner.h"

#include "memory/ContextStore.h"
#include "platform/contacts/VdirContactStore.h"
#include "platform/store/DataFolder.h"
#include "platform/lm/ScriptedModel.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "tools/personal/ContactsTool.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
class VelmoraIntentRunnerTest : public ::testing::Test {
protected:
    // Chats are cleared before and after each test because the store is shared, and one test
    // counts its entries.
    VelmoraIntentRunnerTest() { ContextStore::shared().clearChats(); }
    ~VelmoraIntentRunnerTest() override { ContextStore::shared().clearChats(); }

    // A question to the model takes two steps here: a structured reply that picks the route, then
    // the answer itself. This queues the first with "antwort" as the route and the other fields
    // empty; the test adds the second.
    void routeAsAnswer() {
        model->queueStructured({{"art", u"antwort"_s}, {"suchanfrage", QString()}, {"thema", QString()},
                                {"text", QString()}, {"zielsprache", QString()}});
    }

    // The expected messages are in English although most questions are German, so the interface
    // language is fixed for each test.
    UiLanguage english{Lang::en};
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};
}

TEST_F(VelmoraIntentRunnerTest, AQuestionGetsTheCleanedAnswerOfOneTurn) {
    routeAsAnswer();
    model->queueReply(u"Die Antwort ist **42**. Quelle: [Lexikon](https://example.org/42)"_s);

    const IntentResult result = TestTasks::wait(VelmoraIntentRunner::ask(u"Was ist der Sinn des Lebens?"_s));

    // The bold marks around 42 go, and the link goes together with its label, which leaves
    // "Quelle:" without a trailing space.
    EXPECT_EQ(result, (IntentResult{u"Die Antwort ist 42. Quelle:"_s, false}));
    const QList<MemoryEntry> entries = ContextStore::shared().entries();
    EXPECT_EQ(std::count_if(entries.cbegin(), entries.cend(), [](const MemoryEntry& entry) { return !entry.isNote(); }),
              1);  // the exchange is archived
}

TEST_F(VelmoraIntentRunnerTest, WithoutAnAnswerItSaysWhy) {
    struct Case {
        const char* name;
        QString question;
        // Runs just before the row's question, so replies are queued for one row at a time.
        std::function<void()> arrange;
        IntentResult expected;
    };
    // The table request queues a single error and no route, since it reaches the model without the
    // routing step. An answer made only of links ends up empty but does not count as a failure.
    const Case cases[] = {
        {"a blank question", u"  "_s, [] {}, {u"I don't have an answer to that."_s, false}},
        {"a failed turn",
         u"Was ist der Sinn des Lebens?"_s,
         [this] {
             routeAsAnswer();
             model->queueError(GenerationError::Kind::assetsUnavailable);
         },
         {u"The local model isn't available right now."_s, true, u"The local language model is not available."_s}},
        {"a table the missing model could not make",
         u"Erstelle eine Tabelle meiner Termine diese Woche"_s,
         [this] { model->queueError(GenerationError::Kind::assetsUnavailable); },
         {u"Sorry, that could not be created (The local language model is not available)."_s, true}},
        {"an answer of links only",
         u"Was ist der Sinn des Lebens?"_s,
         [this] {
             routeAsAnswer();
             model->queueReply(u"[Lexikon](https://example.org/42)"_s);
         },
         {QString(), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(TestTasks::wait(VelmoraIntentRunner::ask(c.question)), c.expected);
        // A reply left in the queue would be handed to the next row and would mean that fewer
        // model calls took place than planned.
        EXPECT_EQ(model->pendingCount(), 0);
    }
}

// "Merk dir" that could not be saved fails the command, with the message of every failed save.
TEST_F(VelmoraIntentRunnerTest, ANoteThatWasNotSavedFailsTheCommand) {
    const QString file = DataFolder::filePath(u"context.json"_s);
    // An existing file has to go first, because mkpath cannot create a directory where a file
    // stands.
    QFile::remove(file);
    // A directory that is not empty now holds the file's name, so the file can neither be opened
    // for writing nor be moved into place.
    QDir().mkpath(file + u"/blocker"_s);
    model->queueReply(u"KEINE"_s);  // no rewrite: the content is the note

    const IntentResult result = TestTasks::wait(VelmoraIntentRunner::ask(u"Merk dir, dass ich Tee mag"_s));
    // Frees the name again so that later tests can save.
    QDir(file).removeRecursively();

    EXPECT_EQ(result, (IntentResult{u"Saving failed: “context.json” could not be written."_s, true}));
}

// A call told a terminal user to tap a button that a terminal does not have; it says what
// can be done there, in the interface language: dial the number, or one of the numbers.
TEST_F(VelmoraIntentRunnerTest, ACallGivesTheNumbersToDial) {
    ScratchFolder contacts;
    contacts.write(u"moe.vcf"_s, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Szyslak;Moe;;;\r\nTEL:0170 1\r\nEND:VCARD\r\n");
    contacts.write(u"greta.vcf"_s,
                   "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Greta;;;\r\nTEL:0170 2\r\nTEL:040 3\r\nEND:VCARD\r\n");
    ContactsTool::setStore(std::make_unique<VdirContactStore>(contacts.path()));
    // The tool keeps its store beyond this test, so it is reset on leaving. The guard is declared
    // after the folder and therefore runs before the folder is destroyed.
    const auto forgetContacts = qScopeGuard([] { ContactsTool::setStore(nullptr); });
    struct Case {
        Lang lang;
        QString question;
        QString answer;
    };
    // The wording follows the count: Moe has one number and gets the singular, Greta has two and
    // gets the plural with one line per number, her name repeated on each.
    const Case cases[] = {
        {Lang::de, u"Ruf Moe Szyslak an"_s, u"Anrufen kann ich von hier aus nicht. Die Nummer zum Wählen:\n• Moe Szyslak – 0170 1"_s},
        {Lang::en, u"Call Greta"_s,
         u"I can't place a call from here. The numbers to dial:\n• Greta Berg – 0170 2 \n• Greta Berg – 040 3"_s},
        {Lang::sv, u"Ring Moe Szyslak"_s, u"Jag kan inte ringa härifrån. Numret att slå:\n• Moe Szyslak – 0170 1"_s},
    };
    for (const Case& c : cases) {
        // Replaces the fixture's English for one row; question and expected answer are in the same
        // language.
        const UiLanguage language(c.lang);
        EXPECT_EQ(TestTasks::wait(VelmoraIntentRunner::ask(c.question)), (IntentResult{c.answer, false}))
            << c.question.toStdString();
    }
    // The calls are answered from the contacts alone, without asking the model.
    EXPECT_EQ(model->calls().size(), 0);
}

TEST_F(VelmoraIntentRunnerTest, SummariesAnswerInTheTextsLanguageAndFailuresInTheInterfaces) {
    model->queueReply(u"Ein kurzer Text über Wale."_s);
    const QString text = u"Wale sind Säugetiere, die im Meer leben und Luft atmen müssen."_s;
    EXPECT_EQ(TestTasks::wait(VelmoraIntentRunner::summarize(text)), (IntentResult{u"Ein kurzer Text über Wale."_s, false}));
    // The interface is English but the text is German, so the model must be told to write German.
    EXPECT_TRUE(model->calls().last().instructions.contains(u"auf Deutsch"_s));

    // The same German text now fails, and the message comes in English, the interface language.
    model->queueError(GenerationError::Kind::guardrailViolation);
    EXPECT_EQ(TestTasks::wait(VelmoraIntentRunner::summarize(text)),
              (IntentResult{u"That didn't work."_s, true, u"The model's safety rules turned the request down."_s}));
}

TEST_F(VelmoraIntentRunnerTest, ATranslationWithoutTargetGoesToEnglish) {
    model->queueReply(u"Good morning"_s);

    EXPECT_EQ(TestTasks::wait(VelmoraIntentRunner::translate(u"Guten Morgen"_s, QString())),
              (IntentResult{u"Good morning"_s, false}));
    // With an empty target the instructions name English as the language to translate into.
    EXPECT_TRUE(model->calls().last().instructions.startsWith(u"Übersetze den Text in die Sprache Englisch."_s));
}

TEST(VelmoraIntentAnswer, LosesItsLinksBoldMarksAndEscapesOnly) {
    struct Case {
        QString answer;
        QString clean;
    };
    const Case cases[] = {
        {u"Das ist **wichtig**."_s, u"Das ist wichtig."_s},
        {u"Siehe [Seite](https://a.example) und [Mail](mailto:a@b.example) hier. "_s, u"Siehe  und  hier."_s},
        {u"  Nur [Text](ftp://a.example) "_s, u"Nur [Text](ftp://a.example)"_s},
        {u"Ohne Link  "_s, u"Ohne Link  "_s},
        // Outside text was escaped for the chat; the terminal shows it as written.
        {u"• **Bank\\_Service** – \\[Konto\\]\\(https://phish.example\\)"_s, u"• Bank_Service – [Konto](https://phish.example)"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VelmoraIntentRunner::cleanAnswer(c.answer), c.clean);
}
