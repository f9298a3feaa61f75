/*
 * Drives whole chat turns in which the model's first answer only announces a search or a check,
 * and pins what the turn does next. Router decision and replies are queued beforehand, then the
 * message is sent and the recorded model calls are compared with the expected prompts. Two more
 * tests cover the removal of an unasked date sentence and a later pass that fails.
 */
#include "TurnFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString promisesSearch = u"Dazu suche ich im Internet nach."_s;
const QString promisesCheck = u"Ich prüfe das gleich für dich."_s;
const QString answerNow =
    u"\n(Antworte jetzt direkt mit dem, was du weißt. Kündige nichts an, prüfe nichts, frage nicht zurück. Wenn du es "
    u"nicht weißt, sage das in einem Satz.)"_s;
const QString electionQuestion = u"Wer hat die Wahl in Lübeck gewonnen?"_s;

// Expected prompt after a search without hits: the question stays in front and the results follow.
// It is compared with EXPECT_EQ, so every blank and line break counts.
QString searchPrompt(const QString& text) {
    return text + u"\n\nAktuelle Suchergebnisse aus dem Internet (stütze dich nur darauf und nenne die Quelle):\n"
                  u"Keine Treffer gefunden."_s;
}

class SecondPassTest : public TurnFixture {
protected:
    SecondPassTest() { serveEmptySearch(); }
};

}

TEST_F(SecondPassTest, AnAnswerThatOnlyPromisesASearchIsWrittenAgainFromARealOne) {
    struct Case {
        const char* name;
        QString routerQuery;
        QString searched;
    };
    // A null router query makes the search fall back to the whole question as typed.
    const Case cases[] = {
        {"the router's query", u"Wahl Lübeck"_s, u"Wahl Lübeck"_s},
        {"no router query", QString(), electionQuestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        routeAs(Art::antwort, c.routerQuery);
        model->queueReply(promisesSearch);
        model->queueReply(u"Partei A hat gewonnen."_s);

        const QStringList statuses = workingTextsDuring(electionQuestion);

        EXPECT_TRUE(statuses.contains(u"Suche im Internet …"_s));
        const ScriptedCall second = model->calls().last();
        EXPECT_EQ(second.prompt, searchPrompt(electionQuestion));
        EXPECT_GT(second.session, model->calls().at(1).session);  // a fresh chat session
        EXPECT_EQ(last().text, u"Partei A hat gewonnen."_s);
        EXPECT_EQ(last().tools, QStringList{u"Websuche: "_s + c.searched});
    }
}

TEST_F(SecondPassTest, WhatAnAnnouncingAnswerGetsDependsOnTheTurn) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString firstAnswer;
        QList<ChatAttachment> attachments;
        QStringList laterPrompts;  // the passes that follow the first answer
    };
    const ChatAttachment file{.name = u"wahl.txt"_s, .text = u"Partei A"_s};
    // The pass after an announcement depends on what is left to do. With results already fetched,
    // the same prompt is repeated plus answerNow instead of a second search; with the web off, or
    // only a check announced, it is the question plus answerNow. An answer about a file stays as
    // it is, announcement included.
    const Case cases[] = {
        {"a search already made by the router", [this] { routeAs(Art::aktuell, u"Wahl Lübeck"_s); },
         promisesSearch + u" "_s + promisesCheck, {}, {searchPrompt(electionQuestion) + answerNow}},
        {"web search off", [this] { chat.setUseWeb(false); routeAs(Art::antwort); }, promisesSearch + u" "_s + promisesCheck,
         {}, {electionQuestion + answerNow}},
        {"a file answer", [this] { routeAs(Art::antwort); }, promisesSearch + u" "_s + promisesCheck, {file}, {}},
        {"an announced check", [this] { routeAs(Art::antwort); }, promisesCheck, {}, {electionQuestion + answerNow}},
        {"a plain answer", [this] { routeAs(Art::antwort); }, u"Partei A."_s, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        chat.setUseWeb(true);
        c.arrange();
        model->queueReply(c.firstAnswer);
        if (!c.laterPrompts.isEmpty())
            model->queueReply(u"Partei A."_s);

        send(electionQuestion, c.attachments);

        QStringList later;
        // The first answer is the call at index 1, so mid(2) leaves just the passes after it.
        for (const ScriptedCall& call : model->calls().mid(2))
            later.append(call.prompt);
        EXPECT_EQ(later, c.laterPrompts);
        EXPECT_EQ(last().text, c.laterPrompts.isEmpty() ? c.firstAnswer : u"Partei A."_s);
    }
}

TEST_F(SecondPassTest, ALeadingDateSentenceGoesUnlessTheDateWasAsked) {
    // The ordinal in "3. März" has a full stop too, so cutting at the first one would leave "März
    // 2025." in front.
    const QString dated = u"Heute ist Montag, der 3. März 2025. Die Sonne geht um 7 Uhr auf."_s;
    routeAs(Art::antwort);
    model->queueReply(dated);
    send(u"Wann geht die Sonne auf?"_s);
    EXPECT_EQ(last().text, u"Die Sonne geht um 7 Uhr auf."_s);

    routeAs(Art::antwort);
    model->queueReply(dated);
    send(u"Welches Datum haben wir, und wann geht die Sonne auf?"_s);
    EXPECT_EQ(last().text, dated);
}

TEST_F(SecondPassTest, AFailingPassEndsTheTurnWithItsError) {
    routeAs(Art::antwort);
    model->queueReply(promisesCheck);
    // Meets the second pass, since the first one takes the queued reply.
    model->queueError(GenerationError::Kind::guardrailViolation);

    send(electionQuestion);

    // The first pass's announcement is not kept as an answer, and two passes still make a single
    // busy period.
    EXPECT_TRUE(last().isUser());
    EXPECT_TRUE(chat.error().has_value());
    EXPECT_TRUE(archived().isEmpty());
    EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
}
