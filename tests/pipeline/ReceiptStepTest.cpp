/*
 * Sends a till receipt as an attachment and checks when the turn reads it out as a structured
 * record. A message that asks for the reading gets a fixed German listing built from the model's
 * record, without routing or a free model reply. If the reading fails, or the message asks for
 * something else, the turn goes on to the router and the model answers with the attachment at
 * hand.
 */
#include "TurnFixture.h"

#include "documents/Belegdaten.h"
#include "platform/lm/GenerationError.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString request = u"Lies bitte den Kassenbon aus"_s;
const QString logLine = u"Aufgabe: Beleg auslesen"_s;

// The record the scripted model returns. It has to match the listing below field by field; amount
// and currency are separate here and share one line there, as "4,00 EUR".
const Belegdaten bakery{.absender = u"Bäckerei Sonnenschein"_s,
                        .datum = u"21.06.2024"_s,
                        .gesamtbetrag = u"4,00"_s,
                        .waehrung = u"EUR"_s,
                        .rechnungsnummer = u"0815"_s,
                        .beschreibung = u"Frühstück"_s};

const QString bakeryListing = u"Ausgelesener Beleg:\n• Absender: Bäckerei Sonnenschein\n• Datum: 21.06.2024\n"
                              u"• Gesamtbetrag: 4,00 EUR\n• Rechnungsnummer: 0815\n• Worum es geht: Frühstück"_s;

class ReceiptStepTest : public TurnFixture {
protected:
    // The successful reading is expected to trigger a memory update, so automatic updates are
    // switched on for these tests.
    ReceiptStepTest() { chat.setAutoUpdate(true); }

    static ChatAttachment kassenbon() {
        const QUrl file = QUrl::fromLocalFile(TestEnvironment::fixturePath(u"documents/kassenbon.txt"_s));
        return TestTasks::wait(ChatAttachment::load(file));
    }
};

}

TEST_F(ReceiptStepTest, TheGermanListingIsTheAnswerInEveryLanguageAndTheMemoryLearnsFromIt) {
    for (Lang lang : {Lang::de, Lang::en, Lang::sv}) {
        SCOPED_TRACE(lang.rawValue().toStdString());
        startOver();
        // Repeated in each round, because the constructor set it just once, before startOver().
        chat.setAutoUpdate(true);
        const UiLanguage ui(lang);
        model->queueStructured(bakery.toJson());

        const QStringList shown = workingTextsDuring(request, {kassenbon()});

        // The status follows the interface language, while the listing checked below stays German
        // in all three rounds.
        EXPECT_EQ(shown.first(), Lang::t(u"Lese den Beleg aus …"_s, u"Reading the receipt …"_s, u"Läser av kvittot …"_s));
        EXPECT_EQ(last().text, bakeryListing);
        EXPECT_FALSE(last().working);
        EXPECT_TRUE(last().tools.contains(logLine));
        EXPECT_EQ(archived(), QStringList{u"Nutzer: "_s + request + u"\nKI: "_s + bakeryListing});
        EXPECT_EQ(memoryUpdates.size(), 1);
        EXPECT_FALSE(modelAnswered());
        // The single call is the reading itself. A second one would mean that the router or a free
        // answer had also run.
        ASSERT_EQ(model->calls().size(), 1);
        EXPECT_TRUE(model->calls().first().prompt.contains(u"SUMME EUR         4,00"_s));
        EXPECT_FALSE(chat.isBusy());
    }
}

TEST_F(ReceiptStepTest, AReceiptIsReadAlsoWithToolUseOff) {
    chat.setUseTools(false);
    model->queueStructured(bakery.toJson());

    send(u"read this receipt"_s, {kassenbon()});

    EXPECT_EQ(last().text, bakeryListing);
    EXPECT_FALSE(modelAnswered());
}

TEST_F(ReceiptStepTest, AFailedReadingIsAnsweredByTheModelWithoutAnErrorText) {
    // Three requests follow each other: the reading, which fails, then the routing, then the
    // answer. The queue must have this order.
    model->queueError(GenerationError::Kind::rateLimited);
    routeAs(Art::antwort);
    model->queueReply(u"Der Bon ist von der Bäckerei Sonnenschein."_s);

    send(request, {kassenbon()});

    EXPECT_EQ(last().text, u"Der Bon ist von der Bäckerei Sonnenschein."_s);
    // The task's line stays in the log although its reading failed; the error itself does not show
    // in the answer.
    EXPECT_TRUE(last().tools.contains(logLine));
    EXPECT_TRUE(modelAnswered());
    EXPECT_TRUE(model->calls().last().prompt.contains(u"Bäckerei Sonnenschein"_s));
    EXPECT_EQ(archived().size(), 1);
}

// The same attachment without a request to read it: the wording of the message decides, not the
// file.
TEST_F(ReceiptStepTest, AMessageThatAsksForNoReceiptLeavesTheAttachmentToTheModel) {
    routeAs(Art::antwort);
    model->queueReply(u"Ein Einkauf beim Bäcker."_s);

    send(u"Was steht da drin?"_s, {kassenbon()});

    EXPECT_EQ(last().text, u"Ein Einkauf beim Bäcker."_s);
    EXPECT_FALSE(last().tools.contains(logLine));
}
