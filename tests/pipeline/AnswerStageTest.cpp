/*
 * Runs whole chat turns against a scripted model and checks both ends: the prompt and instructions
 * of the recorded calls, and the text and tool chips of the last answer. A test first lays out
 * what the turn will use, with routeAs, queueReply or answerWeather, and then calls send. Attached
 * files stay with the chat after their turn, so some tests send a second message to see what is
 * left of them.
 */
#include "TurnFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Compared with startsWith, so instructions that follow this sentence may change without breaking
// the tests.
const QString fileRules = u"Antworte kurz, freundlich und sachlich in der Sprache des Nutzers."_s;
const QString fileChip = u"Datei: Antwort nur aus der angehängten Datei"_s;

// The same content stands here twice, as raw text and as a parsed table. The prompt expected below
// spells out the raw text, semicolons included, so a change here has to be made there too.
const ChatAttachment csv{.name = u"konto.csv"_s,
                         .kind = ChatAttachment::Kind::table,
                         .text = u"Datum;Betrag\n01.03.;12,50"_s,
                         .table = CSVTable{{u"Datum"_s, u"Betrag"_s}, {{u"01.03."_s, u"12,50"_s}}}};

// 27 characters times 300 lines make 8100. The text is cut at maxChars while fullText keeps
// everything, and the truncated flag is set by hand to match.
ChatAttachment longFile() {
    const QString full = QString(u"Die Tarife steigen im Mai.\n"_s).repeated(300);
    return {.name = u"lang.txt"_s, .text = full.left(ChatAttachment::maxChars), .truncated = true, .fullText = full};
}

const ChatAttachment shortFile{.name = u"kurz.txt"_s, .text = u"Nur eine Zeile."_s};

class AnswerStageTest : public TurnFixture {
protected:
    // Has to run before send. The weatherPrompt is fixed here, whatever the test sends, and is
    // what lastWeatherPrompt returns afterwards.
    void answerWeather(const QString& answer) {
        claim(TurnStep::weather, StepAnswer{.text = answer,
                                            .topic = ChatModel::WeatherTopic{},
                                            .weatherPrompt = u"Wie wird das Wetter morgen in Kiel?"_s});
    }
};

}

TEST_F(AnswerStageTest, AnAttachedTableGetsTheNoteItsQuestionNeeds) {
    struct Case {
        QString text;
        QString note;
    };
    const Case cases[] = {
        {u"Wie hoch ist die Summe der Beträge?"_s, u"\n(Rechne nicht selbst, nutze das Tool tabelle.)"_s},
        {u"Worum geht es da?"_s,
         u"\n(Beschreibe kurz in eigenen Worten, worum es in der Tabelle geht: Thema, Zeitraum und Kategorien. Nicht "
         u"rechnen.)"_s},
    };
    for (const Case& c : cases) {
        startOver();
        routeAs(Art::antwort);
        model->queueReply(u"Gut."_s);

        send(c.text, {csv});

        const ScriptedCall call = model->calls().last();
        EXPECT_EQ(call.prompt, c.text + u"\n\nAngehängt:\n[konto.csv]\nDatum;Betrag\n01.03.;12,50"_s + c.note);
        EXPECT_TRUE(call.instructions.startsWith(fileRules));
        EXPECT_EQ(last().tools, QStringList{fileChip});
    }
}

TEST_F(AnswerStageTest, LaterQuestionsInFileModeGetThePassagesOfLongFiles) {
    routeAs(Art::antwort);
    model->queueReply(u"Zwei Dateien."_s);
    send(u"Was ist das?"_s, {longFile(), shortFile});
    routeAs(Art::antwort);
    model->queueReply(u"Im Mai."_s);

    // Sent without attachments: the passages can come only from the files of the turn before.
    send(u"Wann steigen die Tarife?"_s);

    const ScriptedCall call = model->calls().last();
    EXPECT_TRUE(call.prompt.startsWith(u"Wann steigen die Tarife?\n\nPassende Stellen aus der Datei:\n[lang.txt]\n"_s));
    EXPECT_FALSE(call.prompt.contains(u"kurz.txt"_s));
    EXPECT_TRUE(call.instructions.startsWith(fileRules));
    EXPECT_EQ(last().tools, QStringList{fileChip});
}

TEST_F(AnswerStageTest, AWeatherQuestionLeavesFileModeAndIsAnsweredFromTheForecast) {
    routeAs(Art::antwort);
    model->queueReply(u"Eine Zeile."_s);
    send(u"Was steht drin?"_s, {shortFile});
    answerWeather(u"Morgen in Kiel: 14 Grad, Regen."_s);
    // Counted after the file turn, so the difference below belongs to the weather turn alone.
    const qsizetype calls = model->calls().size();

    send(u"Wie wird das Wetter morgen in Kiel?"_s);

    EXPECT_EQ(last().text, u"Morgen in Kiel: 14 Grad, Regen."_s);
    EXPECT_TRUE(last().tools.isEmpty());
    EXPECT_EQ(model->calls().size(), calls + 1);  // only the router
    EXPECT_EQ(chat.lastTopic(), ChatModel::Topic(ChatModel::WeatherTopic{}));
    EXPECT_EQ(chat.lastWeatherPrompt(), u"Wie wird das Wetter morgen in Kiel?"_s);
    EXPECT_EQ(archived().size(), 2);
    EXPECT_EQ(memoryUpdates.size(), 1);  // after the file answer only
}

TEST_F(AnswerStageTest, TheForecastIsNotAskedWithToolsOffOrAnAttachment) {
    struct Case {
        const char* name;
        bool tools;
        QList<ChatAttachment> attachments;
    };
    const Case cases[] = {{"tools off", false, {}}, {"an attachment", true, {shortFile}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        chat.setUseTools(c.tools);
        // Claimed in both cases although it must stay unused: a forecast asked by mistake would
        // show up in asked and as the answer "Sonnig.".
        answerWeather(u"Sonnig."_s);
        // With tools off no routing is prepared, just the reply.
        if (c.tools)
            routeAs(Art::antwort);
        model->queueReply(u"Das weiß ich nicht."_s);

        send(u"Wie wird das Wetter morgen in Kiel?"_s, c.attachments);

        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(last().text, u"Das weiß ich nicht."_s);
    }
    chat.setUseTools(true);
}

TEST_F(AnswerStageTest, ThePromptEndsWithTheLanguageOfTheMessage) {
    struct Case {
        QString text;
        QString hint;
    };
    const Case cases[] = {
        {u"What is the capital of France, please?"_s, u"\n(Answer in English.)"_s},
        {u"Vad är huvudstaden i Frankrike, tack?"_s, u"\n(Svara på svenska.)"_s},
        {u"Was ist die Hauptstadt von Frankreich?"_s, QString()},
    };
    for (const Case& c : cases) {
        startOver();
        routeAs(Art::antwort);
        model->queueReply(u"Paris."_s);

        send(c.text);

        // Compared in full: the German question must reach the model with nothing added, since its
        // hint is empty.
        EXPECT_EQ(model->calls().last().prompt, c.text + c.hint);
    }
}

TEST_F(AnswerStageTest, SmallTalkGetsItsNoteAndNoRouter) {
    model->queueReply(u"Gut, danke! Und dir?"_s);

    send(u"Hallo, wie geht's?"_s);

    // One call in total means the reply itself was the first thing asked of the model. The
    // assertion also keeps first() from running on an empty list.
    ASSERT_EQ(model->calls().size(), 1);
    EXPECT_TRUE(model->calls().first().prompt.startsWith(u"Hallo, wie geht's?\n(Das ist Smalltalk."_s));
    EXPECT_TRUE(model->calls().first().streamed);
}
