/*
 * Checks what follows a turn's answer: the exchange is archived and saved, a memory update is
 * requested, and what it reports goes back to the answer and the chat. Most tests arrange the
 * workers and run a full turn with send(), which returns only when all of this is over. The quit
 * test starts the turn by hand instead, to look at the files while the update is still waiting.
 * The source test calls TurnFinish::withSources directly and needs no chat.
 */
#include "TurnFixture.h"

#include "pipeline/TurnFinish.h"
#include "support/LoopbackWebServices.h"
#include "support/TestTasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QPromise>
#include <QTest>
#include <qcoro/qcorofuture.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class TurnFinishTest : public TurnFixture {
protected:
    // Must run before the turn is sent. The placeholder in the results page is filled from the
    // running server, percent-encoded so that ':' and '/' become %3A and %2F. The second route has
    // to keep the path that pageRead() names.
    void serveResultsWithPage() {
        const QString results = QString::fromUtf8(FixtureServer::fixtureFile(u"web/search-results.html"_s))
                                    .replace(u"{origin}"_s, QString::fromUtf8(QUrl::toPercentEncoding(originOf(server))));
        server.addRoute({.path = u"/html/"_s, .body = results.toUtf8()});
        server.addRoute({.path = u"/seite/eins"_s, .body = FixtureServer::fixtureFile(u"web/page-prices.html"_s)});
    }
    QString pageRead() const { return originOf(server) + u"/seite/eins"_s; }
};

}

TEST_F(TurnFinishTest, TheMemoryUpdateLearnsFromTheTurnWithItsResearch) {
    serveResultsWithPage();
    const ContextWindow travel = window(u"Reisen"_s, 500);
    chat.setContextIDs({travel.id});
    // The update is addressed to the chat's write target, which is why update.window is expected
    // to be this window.
    chat.setWriteTargetID(travel.id);
    chat.setMessages({question(u"Ich fahre nach Lübeck."_s), answer(u"Schön!"_s)});
    routeAs(Art::aktuell, u"Fahrradverleih Lübeck"_s);
    model->queueReply(u"Ein E-Bike kostet 25 Euro."_s);

    send(u"Was kostet ein Fahrradverleih in Lübeck aktuell?"_s);

    ASSERT_EQ(memoryUpdates.size(), 1);
    const MemoryUpdateRequest& update = memoryUpdates.first();
    EXPECT_EQ(update.window, travel.id);
    EXPECT_EQ(update.prompt, u"Was kostet ein Fahrradverleih in Lübeck aktuell?"_s);
    // Only the user's messages form the conversation, one per line with the new one last; the
    // earlier answer "Schön!" is left out.
    EXPECT_EQ(update.conversation, u"Ich fahre nach Lübeck.\nWas kostet ein Fahrradverleih in Lübeck aktuell?"_s);
    EXPECT_EQ(update.lang, Lang::de);
    EXPECT_EQ(update.research, u"Ein E-Bike kostet 25 Euro."_s);
    EXPECT_EQ(update.sources, QStringList{pageRead()});
    // The earlier messages were set, not sent, so the archive holds just the exchange of this
    // turn.
    EXPECT_EQ(archived(), QStringList{u"Nutzer: Was kostet ein Fahrradverleih in Lübeck aktuell?\nKI: Ein E-Bike kostet 25 Euro."_s});
    // Without a source request the answer keeps its text.
    EXPECT_EQ(last().text, u"Ein E-Bike kostet 25 Euro."_s);
}

// The exchange and what the turn learns are written together once learning ends; an app
// closed meanwhile writes the exchange on its way out.
TEST_F(TurnFinishTest, AQuitWhileTheAnswerIsLearnedFromWritesTheExchange) {
    // A promise, not a timer: QTimer's timeout is a private signal, which handed to a coroutine
    // binds a reference to null.
    static constexpr const char16_t* memoryFiles[] = {u"context.json", u"context.journal"};
    QPromise<void> learned;
    learned.start();
    bool learning = false;
    // The coroutine refers to the test's local variables and stays suspended at the co_await until
    // the promise is finished. Setting the flag first tells the test that the turn has reached
    // this point.
    workers.updateMemory = [&](MemoryUpdateRequest) -> QCoro::Task<MemoryUpdateResult> {
        learning = true;
        co_await learned.future();
        co_return MemoryUpdateResult{};
    };
    routeAs(Art::antwort);
    model->queueReply(u"Tee ist eine gute Wahl."_s);
    // The fixture's send() would wait for the end of the turn, which cannot come before learned is
    // finished. The workers and the input are therefore set here, and the task is kept to be
    // waited for later.
    chat.setWorkers(workers);
    chat.setInput(u"Ich trinke am liebsten Tee."_s);
    QCoro::Task<> sending = chat.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return learning; }));
    // In the memory file or the journal of entries added since it was written.
    const auto onDisk = [this] {
        // A file that is missing or cannot be opened counts as not holding the answer; one match
        // in either file is enough.
        return std::any_of(std::begin(memoryFiles), std::end(memoryFiles), [this](const char16_t* name) {
            QFile file(store.folder() + u'/' + QString::fromUtf16(name));
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("Tee ist eine gute Wahl.");
        });
    };
    ASSERT_FALSE(onDisk()) << "held back until learning ends";

    // Raises the signal without ending the application. The direct connection runs the invocation
    // within this call, so the files can be checked right after it.
    QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(QCoreApplication::instance(), Qt::DirectConnection);

    EXPECT_TRUE(onDisk());
    // Finishing the promise lets the suspended turn run to its end, and waiting for it keeps the
    // coroutine from outliving the locals it refers to. The exchange must still be on disk
    // afterwards.
    learned.finish();
    TestTasks::wait(std::move(sending));
    EXPECT_TRUE(onDisk());
}

TEST_F(TurnFinishTest, WhatTheUpdateReportsReachesTheAnswerAndTheChat) {
    const QUuid created = QUuid::createUuid();
    QList<std::optional<QString>> notes;
    workers.updateMemory = [&](MemoryUpdateRequest) -> QCoro::Task<MemoryUpdateResult> {
        // Reads the note at the moment the worker starts, when it still shows progress; the
        // reported status replaces it after the worker returns.
        notes.append(last().note);
        co_return MemoryUpdateResult{.status = u"Gemerkt: mag Tee"_s, .createdWindow = created,
                                     .profileFacts = {u"Der Nutzer mag Tee"_s}};
    };
    routeAs(Art::antwort);
    model->queueReply(u"Tee ist eine gute Wahl."_s);

    send(u"Ich trinke am liebsten Tee."_s);

    EXPECT_EQ(notes, QList<std::optional<QString>>{u"Kontext wird aktualisiert …"_s});
    EXPECT_EQ(last().note, u"Gemerkt: mag Tee"_s);
    EXPECT_EQ(last().coreSuggestions, QStringList{u"Der Nutzer mag Tee"_s});
    // A window created by the update is both added to the chat's contexts and made its write
    // target.
    EXPECT_TRUE(chat.contextIDs().contains(created));
    EXPECT_EQ(chat.writeTargetID(), created);
}

TEST_F(TurnFinishTest, NoUpdateWhenTheChatTakesNoNotes) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"automatic updating off", [this] { chat.setAutoUpdate(false); }},
        {"a chat without a screen", [this] { chat.setSuppressAutoUpdate(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // Both switches are turned back before each case, so that only the one turned by arrange()
        // can hold back the update.
        chat.setAutoUpdate(true);
        chat.setSuppressAutoUpdate(false);
        c.arrange();
        routeAs(Art::antwort);
        model->queueReply(u"Tee ist eine gute Wahl."_s);

        send(u"Ich trinke am liebsten Tee."_s);

        EXPECT_TRUE(memoryUpdates.isEmpty());
        EXPECT_EQ(last().note, std::nullopt);
        // The switches stop only the learning; the exchange is archived all the same.
        EXPECT_EQ(archived().size(), 1);
    }
}

TEST_F(TurnFinishTest, AnEmptyAnswerKeepsItsChipsButIsNeitherArchivedNorLearnedFrom) {
    workers.detectors[TurnStep::shortcut] = [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        // The job holds its own copy of the log handle, because input is a reference that need not
        // outlive the detector's return.
        return [log = input.log](TurnWorkers::ShowStatus) -> QCoro::Task<StepOutcome> {
            log->add(u"Kurzbefehl: Licht"_s);
            // skipUpdate is false, so it is the empty text alone that keeps the turn out of the
            // archive and the memory update.
            co_return StepAnswer{.text = QString(), .skipUpdate = false};
        };
    };

    send(u"Starte den Kurzbefehl Licht"_s);

    EXPECT_EQ(last().text, QString());
    EXPECT_EQ(last().tools, QStringList{u"Kurzbefehl: Licht"_s});
    EXPECT_FALSE(last().working);
    EXPECT_TRUE(archived().isEmpty());
    EXPECT_TRUE(memoryUpdates.isEmpty());
    EXPECT_FALSE(chat.isBusy());
}

// The turn's exchange is written after the answer, on a worker: a file that does not take it says so under the answer.
TEST_F(TurnFinishTest, AnExchangeTheFileDidNotTakeIsNamedUnderTheAnswer) {
    // Without an update there is no status from learning, so the note under the answer can only
    // come from the failed save.
    chat.setAutoUpdate(false);
    const QString file = store.folder() + u"/context.json"_s;
    QFile::remove(file);
    // A directory in the file's place makes every write fail, also for root.
    ASSERT_TRUE(QDir().mkpath(file + u"/blocker"_s));
    routeAs(Art::antwort);
    model->queueReply(u"Tee ist eine gute Wahl."_s);

    send(u"Ich trinke am liebsten Tee."_s);

    EXPECT_EQ(last().text, u"Tee ist eine gute Wahl."_s);
    EXPECT_EQ(last().note, u"Speichern fehlgeschlagen: „context.json“ ließ sich nicht schreiben."_s);
    // The path must be free again before clearChats() saves, or that save would fail as well.
    ASSERT_TRUE(QDir(file).removeRecursively());
    store.clearChats();
    EXPECT_EQ(store.lastError(), QString()) << "the next save reaches the disk again";
}

TEST(TurnFinishSources, SourceTagsGoAndThePagesReadAreNamedWhenTheAnswerLinksNone) {
    // The label before the pages follows the interface language, so the expected line starts with
    // "Source:" although the answers are German.
    UiLanguage english(Lang::en);
    struct Case {
        const char* name;
        QString answer;
        QStringList pages;
        QString expected;
    };
    // A tag goes together with the blank before it: "radeln [Quelle: Verleih]." becomes "radeln.".
    // Of three pages the first two are named. No line is added when there are no pages, or when
    // the answer already holds a link, even one to a different page.
    const Case cases[] = {
        {"two of three pages named", u"Geh radeln [Quelle: Verleih]."_s,
         {u"https://a.example/1"_s, u"https://b.example/2"_s, u"https://c.example/3"_s},
         u"Geh radeln.\n\nSource: https://a.example/1 · https://b.example/2"_s},
        {"every tag language", u"Eins [Source 1] zwei [Källa: x]"_s, {}, u"Eins zwei"_s},
        {"an answer with its own link", u"Siehe https://a.example [Quelle]"_s, {u"https://b.example"_s},
         u"Siehe https://a.example"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TurnFinish::withSources(c.answer, c.pages), c.expected);
    }
}
