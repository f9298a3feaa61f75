/*
 * Runs whole chat turns in which the router's judgement picks a summary or a translation, and
 * checks what the model was asked, what the working message showed and which answer remains. The
 * scripted model hands out its replies in queue order, so a test queues the router's judgement
 * with routeAs first and then one reply for each further request. Where the streamed flag is
 * checked, it tells the job's own request from an ordinary model answer.
 */
#include "TurnFixture.h"

#include "engine/ChatTasks.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// About 6000 characters in whole lines: two sections to condense, three chunks to translate.
QString longDocument() {
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines.append(u"Zeile %1 des Protokolls über die Sitzung des Vereins und ihre Beschlüsse."_s.arg(i, 3, 10, QChar(u'0')));
    return lines.join(u'\n');
}

// text holds at most the first maxChars characters, while fullText keeps the whole document for a
// job that works through it in pieces.
ChatAttachment longAttachment() {
    const QString full = longDocument();
    return {.name = u"protokoll.txt"_s,
            .kind = ChatAttachment::Kind::text,
            .text = full.left(ChatAttachment::maxChars),
            .truncated = true,
            .fullText = full};
}

class TextTaskBranchTest : public TurnFixture {
protected:
    // With no call after the router's, mid(1) gives an empty list, so a test asserts the size
    // before it takes first().
    QList<ScriptedCall> jobCalls() const { return model->calls().mid(1); }  // after the router's
};

}

TEST_F(TextTaskBranchTest, AShortJobAnswersFromTheTextItFinds) {
    struct Case {
        const char* name;
        QList<ChatMessage> before;
        QString text;
        QList<ChatAttachment> attachments;
        Art art;
        QString routerLanguage;
        QString jobText;
        QString instructionsContain;
        QString logLine;
    };
    const ChatAttachment letter{.name = u"brief.pdf"_s, .kind = ChatAttachment::Kind::pdf, .text = u"Liebe Grüße aus Kiel"_s};
    const Case cases[] = {
        {"the text after the colon", {}, u"Übersetze ins Englische: Guten Morgen"_s, {}, Art::uebersetzen,
         u"Englisch"_s, u"Guten Morgen"_s, u"in die Sprache Englisch"_s, u"Aufgabe: Übersetzen (Englisch)"_s},
        {"a language named in the text", {}, u"Übersetze auf Schwedisch: Guten Morgen"_s, {}, Art::uebersetzen,
         QString(), u"Guten Morgen"_s, u"in die Sprache Schwedisch"_s, u"Aufgabe: Übersetzen"_s},
        {"the previous answer", {question(u"Was ist ein Delta?"_s), answer(u"Eine Flussmündung."_s)},
         u"Fasse das zusammen"_s, {}, Art::zusammenfassen, QString(), u"Eine Flussmündung."_s, u"zusammen"_s,
         u"Aufgabe: Zusammenfassen"_s},
        {"a short attachment", {}, QString(), {letter}, Art::zusammenfassen, QString(),
         u"[brief.pdf]\nLiebe Grüße aus Kiel"_s, u"zusammen"_s, u"Aufgabe: Zusammenfassen"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // The earlier messages go in after startOver(), whose newChat() empties the chat. The
        // replies must be queued after it as well, because it installs a new model.
        chat.setMessages(c.before);
        // In the Swedish case the router gives no language: the job takes it from the message, and
        // the chip stays "Aufgabe: Übersetzen" without a language in brackets.
        routeAs(c.art, QString(), QString(), c.routerLanguage);
        model->queueReply(u"Ergebnis"_s);

        const QStringList workingLines = workingTextsDuring(c.text, c.attachments);

        ASSERT_EQ(jobCalls().size(), 1);
        EXPECT_EQ(jobCalls().first().prompt, c.jobText);
        EXPECT_FALSE(jobCalls().first().streamed);
        EXPECT_TRUE(jobCalls().first().instructions.contains(c.instructionsContain));
        EXPECT_EQ(last().text, u"Ergebnis"_s);
        EXPECT_EQ(last().tools, QStringList{c.logLine});
        // The finished result counts as a working text too, because a direct answer is set while
        // the message is still marked as working.
        EXPECT_EQ(workingLines, (QStringList{ChatTasks::label(c.art) + u" …"_s, u"Ergebnis"_s}));
        EXPECT_EQ(chat.lastRoutedArt(), c.art);
        EXPECT_EQ(memoryUpdates.size(), 1);
    }
}

TEST_F(TextTaskBranchTest, WithNothingToWorkOnOrAFailedJobTheModelAnswers) {
    routeAs(Art::zusammenfassen);
    model->queueReply(u"Was soll ich zusammenfassen?"_s);
    send(u"Fasse das zusammen"_s);
    // An empty chat has no previous answer to summarise, so no job request is made: one call goes
    // to the router and one to the streamed answer.
    EXPECT_EQ(model->calls().size(), 2);
    EXPECT_TRUE(model->calls().last().streamed);
    EXPECT_EQ(last().text, u"Was soll ich zusammenfassen?"_s);

    routeAs(Art::zusammenfassen);
    // The job's own request takes this error and the streamed answer takes the reply after it. The
    // chip of the failed job stays on the answer, and the chat reports no error.
    model->queueError(GenerationError::Kind::guardrailViolation);
    model->queueReply(u"Kurz gesagt: eine Mündung."_s);
    send(u"Fasse zusammen: Ein Delta ist eine Flussmündung mit vielen Armen."_s);
    EXPECT_EQ(last().text, u"Kurz gesagt: eine Mündung."_s);
    EXPECT_EQ(chat.error(), std::nullopt);
    EXPECT_EQ(chat.lastRoutedArt(), Art::zusammenfassen);
    EXPECT_TRUE(model->calls().last().streamed);
    EXPECT_EQ(last().tools, QStringList{u"Aufgabe: Zusammenfassen"_s});
}

TEST_F(TextTaskBranchTest, ALongDocumentIsCondensedSectionBySectionBeforeItsSummary) {
    routeAs(Art::zusammenfassen);
    model->queueReply(u"Teil eins."_s);
    model->queueReply(u"Teil zwei."_s);
    model->queueReply(u"Der Verein hat getagt."_s);

    EXPECT_EQ(workingTextsDuring(u"Fasse zusammen"_s, {longAttachment()}), (QStringList{u"Zusammenfassen: Abschnitt 1 von 2 …"_s, u"Zusammenfassen: Abschnitt 2 von 2 …"_s,
                                         u"Zusammenfassen …"_s, u"Der Verein hat getagt."_s}));
    // The last request gets the two section summaries in document order, one per line, instead of
    // the document itself.
    EXPECT_EQ(jobCalls().last().prompt, u"Teil eins.\nTeil zwei."_s);
    EXPECT_EQ(last().text, u"Der Verein hat getagt."_s);
    EXPECT_EQ(last().tools, QStringList{u"Aufgabe: Zusammenfassen (langes Dokument, stückweise)"_s});
}

TEST_F(TextTaskBranchTest, ALongDocumentIsTranslatedChunkByChunk) {
    routeAs(Art::uebersetzen, QString(), QString(), u"Englisch"_s);
    for (const QString& part : {u"One."_s, u"Two."_s, u"Three."_s})
        model->queueReply(part);

    // A translation needs no closing request: the three replies are joined with blank lines, so
    // three chunks make exactly three job calls. The joined text appears only once the last chunk
    // is done.
    EXPECT_EQ(workingTextsDuring(u"Übersetze ins Englische"_s, {longAttachment()}), (QStringList{u"Übersetzen: Abschnitt 1 von 3 …"_s, u"Übersetzen: Abschnitt 2 von 3 …"_s,
                                         u"Übersetzen: Abschnitt 3 von 3 …"_s, u"One.\n\nTwo.\n\nThree."_s}));
    EXPECT_EQ(last().text, u"One.\n\nTwo.\n\nThree."_s);
    EXPECT_EQ(jobCalls().size(), 3);
}

// The text after the colon is the material, even when it reads like an instruction. The prompt is
// just "bitte kurz", and one request is enough although a long document is attached.
TEST_F(TextTaskBranchTest, AColonKeepsALongDocumentOutOfTheJob) {
    routeAs(Art::zusammenfassen);
    model->queueReply(u"Kurz."_s);

    send(u"Fasse zusammen: bitte kurz"_s, {longAttachment()});

    ASSERT_EQ(jobCalls().size(), 1);
    EXPECT_EQ(jobCalls().first().prompt, u"bitte kurz"_s);
}
