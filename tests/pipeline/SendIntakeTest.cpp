/*
 * Checks what happens to a message between pressing send and the first step of the chain: refusal,
 * default questions, completion of short follow-ups, the context resolver, attachments and the
 * photo lookup. The worker functions are replaced by lambdas, so a test decides what a lookup
 * returns and sees what it was asked. Where the text handed to the chain matters, the music step
 * claims the turn and turnText() is compared; otherwise the recorded model prompt is. Cases in a
 * loop share one chat, so startOver() comes before the stubs and replies of each round.
 */
#include "TurnFixture.h"

#include "documents/TableStore.h"
#include "engine/IntakePredicates.h"
#include "support/TestTasks.h"

using namespace Qt::Literals::StringLiterals;

namespace {

ChatAttachment image() {
    return {.name = u"foto.jpg"_s, .kind = ChatAttachment::Kind::image};
}

ChatAttachment pdf(const QString& text) {
    return {.name = u"brief.pdf"_s, .kind = ChatAttachment::Kind::pdf, .text = text};
}

class SendIntakeTest : public TurnFixture {
protected:
    // The text the chain's first step is given: what every detector works on.
    QString turnText() const { return askedTexts.value(0); }
    // Ends the turn at the music step with a fixed answer, for tests that care about the text
    // going into the chain and not about the reply.
    void answerWithMusic() { claim(TurnStep::music, StepAnswer{.text = u"Erledigt."_s}); }
};

}

TEST_F(SendIntakeTest, RefusesSilentlyWhenThereIsNothingToSendOrATurnRuns) {
    struct Case {
        const char* name;
        QString input;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"only blanks and line breaks", u"  \n \t"_s, [] {}},
        {"a turn running", u"Hallo"_s, [this] { chat.setBusy(true); }},
        {"attachments loading", u"Hallo"_s, [this] { chat.setLoadingAttachments(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // The cases before may have left these flags on, and either one alone would make send()
        // refuse.
        chat.setBusy(false);
        chat.setLoadingAttachments(false);
        c.arrange();
        chat.setInput(c.input);
        // Taken after arrange(), because the value differs: with a turn running it is true and
        // must stay true. A refused send must not clear the flag that belongs to the running turn.
        const bool busy = chat.isBusy();
        // The setBusy() calls above may have been recorded as well; from here on the list shows
        // changes made by send() alone.
        busyChanges.clear();

        TestTasks::wait(chat.send());

        EXPECT_TRUE(chat.messages().isEmpty());
        // The input stays exactly as typed, blanks included, so nothing is lost when the user has
        // to wait.
        EXPECT_EQ(chat.input(), c.input);
        EXPECT_EQ(chat.isBusy(), busy);
        EXPECT_TRUE(busyChanges.isEmpty());
        EXPECT_TRUE(model->calls().isEmpty());
    }
}

TEST_F(SendIntakeTest, BareAttachmentsGetAGermanDefaultQuestionInEveryLanguage) {
    struct Case {
        Lang ui;
        ChatAttachment attachment;
        QString question;
    };
    // The kind of attachment picks the question, not the interface language: the image gets its
    // German question although the interface is English.
    const Case cases[] = {
        {Lang::en, image(), u"Was ist auf dem Bild zu sehen?"_s},
        {Lang::de, pdf(u"Hallo"_s), u"Fasse den Anhang kurz zusammen."_s},
    };
    for (const Case& c : cases) {
        UiLanguage ui(c.ui);
        startOver();
        routeAs(Art::antwort);
        model->queueReply(u"Gut."_s);

        send(QString(), {c.attachment});

        EXPECT_EQ(chat.messages().first().text, c.question);
        EXPECT_EQ(chat.messages().first().attachments,
                  (QList<AttachmentLabel>{{c.attachment.name, c.attachment.icon()}}));
    }
}

TEST_F(SendIntakeTest, AShortFollowUpIsCompletedFromTheTopicOfTheLastDirectAnswer) {
    struct Case {
        const char* name;
        Lang ui;
        ChatModel::Topic topic;
        QString typed;
        QString expected;
    };
    // A follow-up is rebuilt from the sentence pattern of the topic in the interface language,
    // while the time or place is kept as typed. "Und morgen?" after Hamburg's weather loses "Und"
    // and the question mark and becomes "Wie wird das Wetter morgen in Hamburg?"; with an English
    // interface "morgen" stays German inside the English sentence. A place in the follow-up
    // replaces the remembered one, so "Und in München?" drops Hamburg, but this works after the
    // weather only. Without a time or a place, as in "Danke dir" or "Und Anna?", the text passes
    // unchanged.
    const Case cases[] = {
        {"weather", Lang::de, ChatModel::WeatherTopic{}, u"Und morgen?"_s, u"Wie wird das Wetter morgen?"_s},
        {"weather in English", Lang::en, ChatModel::WeatherTopic{}, u"Und morgen?"_s, u"What's the weather morgen?"_s},
        {"weather of a place named", Lang::de, ChatModel::WeatherTopic{u"Hamburg"_s}, u"Und morgen?"_s,
         u"Wie wird das Wetter morgen in Hamburg?"_s},
        {"weather of a place named, in Swedish", Lang::sv, ChatModel::WeatherTopic{u"Hamburg"_s}, u"Och i morgon?"_s,
         u"Hur blir vädret i morgon i Hamburg?"_s},
        {"agenda", Lang::sv, ChatModel::AgendaTopic{}, u"Och imorgon?"_s, u"Vad har jag i kalendern imorgon?"_s},
        {"photos", Lang::de, ChatModel::PhotosTopic{}, u"Und gestern?"_s, u"Zeig mir die Fotos gestern"_s},
        {"health", Lang::en, ChatModel::HealthTopic{HealthTool::Metric{HealthTool::Metric::Case::steps}},
         u"Und gestern?"_s, IntakePredicates::healthWord(HealthTool::Metric{HealthTool::Metric::Case::steps}) + u" gestern"_s},
        {"contact with a time", Lang::de, ChatModel::ContactTopic{u"Anna"_s}, u"Und morgen?"_s, u"Anna morgen"_s},
        {"no time in the follow-up", Lang::de, ChatModel::WeatherTopic{}, u"Danke dir"_s, u"Danke dir"_s},
        {"weather of another place", Lang::de, ChatModel::WeatherTopic{u"Hamburg"_s}, u"Und in München?"_s,
         u"Wie wird das Wetter in München?"_s},
        {"weather of another place, in English", Lang::en, ChatModel::WeatherTopic{}, u"and in Bremen?"_s,
         u"What's the weather in Bremen?"_s},
        {"weather of another place, in Swedish", Lang::sv, ChatModel::WeatherTopic{}, u"Och i Malmö?"_s,
         u"Hur blir vädret i Malmö?"_s},
        {"a person after the weather", Lang::de, ChatModel::WeatherTopic{}, u"Und Anna?"_s, u"Und Anna?"_s},
        {"a place after the agenda", Lang::de, ChatModel::AgendaTopic{}, u"Und in München?"_s, u"Und in München?"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLanguage ui(c.ui);
        startOver();
        answerWithMusic();
        // These two steps are told to pass so that the turn goes on to the music step, which
        // claims it.
        decline(TurnStep::image);
        decline(TurnStep::health);
        chat.setLastTopic(c.topic);

        send(c.typed);

        EXPECT_EQ(turnText(), c.expected);
        // The completed sentence is for the steps only; the chat keeps showing what the user
        // typed.
        EXPECT_EQ(chat.messages().first().text, c.typed);
        // A topic serves one turn: the music answer sets none, so the old one must be gone and
        // cannot complete a later follow-up.
        EXPECT_EQ(chat.lastTopic(), std::nullopt);
    }
}

TEST_F(SendIntakeTest, TheResolverIsAskedOnlyForAFollowUpThatDependsOnTheExchangeBefore) {
    const QList<ChatMessage> earlier{question(u"Wer baute den Eiffelturm?"_s), answer(u"Gustave Eiffel."_s)};
    struct Case {
        const char* name;
        QList<ChatMessage> before;
        QString text;
        QList<ChatAttachment> attachments;
        std::optional<QString> askedWith;  // the previous answer the resolver got
    };
    // needsContext says yes in every case, so a resolver left unasked is due to the intake's own
    // conditions: no exchange before, a last answer that was itself a question, a mere
    // confirmation, or an attachment that gives the message its own subject.
    const Case cases[] = {
        {"a follow-up", earlier, u"Wann starb er?"_s, {}, u"Gustave Eiffel."_s},
        {"the first message of a chat", {}, u"Wann starb er?"_s, {}, std::nullopt},
        {"after an answer that asked back", {question(u"Wer?"_s), answer(u"Welchen Turm meinst du?"_s)},
         u"Wann starb er?"_s, {}, std::nullopt},
        {"a confirmation", earlier, u"Ja gerne"_s, {}, std::nullopt},
        {"with an attachment", earlier, u"Wann starb er?"_s, {pdf(u"Text"_s)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // Declared inside the loop so that a case in which the resolver stays silent leaves
        // nullopt and not the answer seen by the case before. The lambda refers to this variable
        // and is therefore installed anew each round.
        std::optional<QString> askedWith;
        workers.needsContext = [](const QString&) { return true; };
        workers.resolve = [&](QString, QString, QString previousAnswer, Lang) -> QCoro::Task<std::optional<QString>> {
            askedWith = previousAnswer;
            // Without a resolved question the turn goes on with the typed text, which the check of
            // turnText() relies on.
            co_return std::nullopt;
        };
        answerWithMusic();
        decline(TurnStep::receipt);
        chat.setMessages(c.before);
        routeAs(Art::antwort);
        model->queueReply(u"Gut."_s);

        send(c.text, c.attachments);

        EXPECT_EQ(askedWith, c.askedWith);
        EXPECT_EQ(turnText(), c.text);
    }
}

TEST_F(SendIntakeTest, AttachmentsSwitchOnFileModeAndReachThePromptUnderTheirNames) {
    // 30 characters repeated 400 times give 12,000, so the text kept in the attachment is a cut of
    // the full one.
    const QString longText = QString(u"Zeile über Tarife und Preise.\n"_s).repeated(400);
    const ChatAttachment cut{.name = u"lang.txt"_s,
                             .kind = ChatAttachment::Kind::text,
                             .text = longText.left(ChatAttachment::maxChars),
                             .truncated = true,
                             .fullText = longText};
    // Truncated like the one above but without fullText: no passages can be picked from the whole,
    // so the prompt gets the kept text and a note that the file is longer.
    const ChatAttachment shortened{.name = u"kurz.txt"_s, .kind = ChatAttachment::Kind::text, .text = u"Anfang"_s,
                                   .truncated = true};
    // Has no text, so the prompt leaves it out, yet it still counts as attached in the chat and in
    // fileAtts().
    const ChatAttachment blank{.name = u"leer.png"_s, .kind = ChatAttachment::Kind::image};
    routeAs(Art::antwort);
    model->queueReply(u"Gut."_s);

    send(u"Was kosten die Tarife?"_s, {cut, shortened, blank});

    EXPECT_TRUE(chat.fileMode());
    EXPECT_EQ(chat.fileAtts().size(), 3);
    EXPECT_EQ(chat.messages().first().attachments.size(), 3);
    const QString prompt = model->calls().last().prompt;
    EXPECT_TRUE(prompt.startsWith(u"Was kosten die Tarife?\n\nAngehängt:\n[lang.txt]\n(Auszug: "_s)) << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(u"\n\n[kurz.txt]\nAnfang\n(gekürzt, Datei ist länger)"_s)) << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(u"leer.png"_s));
}

TEST_F(SendIntakeTest, AQuestionAboutTheLatestPhotoAttachesIt) {
    workers.asksAboutLastPhoto = [](const QString& text) { return text.contains(u"letzten Foto"_s); };
    workers.latestPhoto = []() -> QCoro::Task<std::optional<ChatAttachment>> {
        co_return ChatAttachment{.name = u"IMG_0001.jpg"_s, .kind = ChatAttachment::Kind::image, .text = u"Strand"_s};
    };
    // A remembered weather topic must not get hold of this message; the prompt below still begins
    // with the question as typed.
    chat.setLastTopic(ChatModel::WeatherTopic{});
    routeAs(Art::antwort);
    model->queueReply(u"Ein Strand."_s);

    send(u"Was ist auf meinem letzten Foto?"_s);

    EXPECT_EQ(chat.messages().first().attachments, (QList<AttachmentLabel>{{u"IMG_0001.jpg"_s, image().icon()}}));
    EXPECT_TRUE(chat.fileMode());
    EXPECT_TRUE(model->calls().last().prompt.startsWith(u"Was ist auf meinem letzten Foto?\n\nAngehängt:\n[IMG_0001.jpg]\nStrand"_s));
}

TEST_F(SendIntakeTest, ANewConversationWhileTheIntakeWaitsGetsNothingOfTheOldTurn) {
    const QList<ChatMessage> earlier{question(u"Wer baute den Eiffelturm?"_s), answer(u"Gustave Eiffel."_s)};
    struct Case {
        const char* name;
        QString text;
        std::function<void(ChatModel&)> leave;
    };
    // The text decides which lookup is reached: only the photo question contains "letzten Foto",
    // the other one goes to the resolver.
    const Case cases[] = {
        {"reset during the photo lookup", u"Was ist auf meinem letzten Foto?"_s, [](ChatModel& c) { c.reset(); }},
        {"new chat during the photo lookup", u"Was ist auf meinem letzten Foto?"_s, [](ChatModel& c) { c.newChat(); }},
        {"reset during the resolver", u"Wann starb er?"_s, [](ChatModel& c) { c.reset(); }},
        {"new chat during the resolver", u"Wann starb er?"_s, [](ChatModel& c) { c.newChat(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        workers.asksAboutLastPhoto = [](const QString& text) { return text.contains(u"letzten Foto"_s); };
        workers.latestPhoto = [&]() -> QCoro::Task<std::optional<ChatAttachment>> {
            // Leaves the conversation while send() is still waiting for this lookup, then returns
            // a result all the same. When send() resumes it has to notice that its turn is gone
            // and drop the photo or the resolved question.
            c.leave(chat);
            co_return image();
        };
        workers.needsContext = [](const QString&) { return true; };
        workers.resolve = [&](QString, QString, QString, Lang) -> QCoro::Task<std::optional<QString>> {
            c.leave(chat);
            co_return u"Wann starb Gustave Eiffel?"_s;
        };
        chat.setMessages(earlier);
        routeAs(Art::antwort);
        model->queueReply(u"1923."_s);

        send(c.text);

        EXPECT_TRUE(chat.messages().isEmpty());
        EXPECT_FALSE(chat.fileMode());
        EXPECT_FALSE(chat.isBusy());
        // The reply queued above stays unused: the abandoned turn must not reach even the router.
        EXPECT_TRUE(model->calls().isEmpty());
    }
}

TEST_F(SendIntakeTest, AnAttachedTableBecomesTheCurrentOneUntilAnotherComes) {
    // The store is shared beyond this fixture, so it is emptied before and after the test to keep
    // tables from passing between tests.
    TableStore::shared().resetForTesting();
    const CSVTable table{{u"Datum"_s, u"Betrag"_s}, {{u"01.03."_s, u"12,50"_s}}};
    const ChatAttachment csv{.name = u"konto.csv"_s, .kind = ChatAttachment::Kind::table, .text = u"Datum;Betrag"_s,
                             .table = table};
    answerWithMusic();

    // The table comes second on purpose, as a search that looked at the first attachment only
    // would miss it. The next message carries just a letter, which must not clear the table.
    send(u"Was ist das?"_s, {pdf(u"Brief"_s), csv});
    send(u"Und jetzt?"_s, {pdf(u"Noch ein Brief"_s)});

    EXPECT_EQ(TableStore::shared().current(), table);
    EXPECT_EQ(TableStore::shared().name(), u"konto.csv"_s);
    TableStore::shared().resetForTesting();
}
