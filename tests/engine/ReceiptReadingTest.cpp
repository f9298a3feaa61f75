/*
 * Checks how a receipt is recognised in a message, read by the model into a record and listed for
 * the user. The scripted model returns the record, then the listing compares its values with the
 * document and marks those it can't find. A guardrail error leads to one more attempt with the
 * permissive model; other errors reach the caller. Errors must be queued before the record,
 * because replies are used up in order.
 */
#include "documents/Belegdaten.h"
#include "engine/ChatTasks.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/ScriptedModel.h"
#include "support/TestTasks.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString receipt = u"Müller GmbH\nBahnhofstr. 3, 80331 München\nBeleg-Nr. R-2024/117\nDatum: 14.03.2024\n"
                        u"2x Druckerpapier A4\nSumme 1234,50 EUR\nVielen Dank für Ihren Einkauf!"_s;

// The values stand word for word in the receipt above, so a listing of this record carries no
// mark.
const Belegdaten paper{.absender = u"Müller GmbH"_s,
                       .datum = u"14.03.2024"_s,
                       .gesamtbetrag = u"1234,50"_s,
                       .waehrung = u"EUR"_s,
                       .rechnungsnummer = u"R-2024/117"_s,
                       .beschreibung = u"Druckerpapier"_s};

// This mark follows a single field, whereas the note below goes once after the whole list and
// concerns the total.
const QString uncertain = u"  (unsicher, so nicht im Beleg gefunden)"_s;
const QString note = u"\n(Betrag bitte prüfen, er steht so nicht wörtlich im Beleg.)"_s;

QString listing(const QString& sender, const QString& date, const QString& amount, const QString& number,
                const QString& about) {
    return u"Ausgelesener Beleg:\n• Absender: "_s + sender + u"\n• Datum: "_s + date + u"\n• Gesamtbetrag: "_s +
           amount + u"\n• Rechnungsnummer: "_s + number + u"\n• Worum es geht: "_s + about;
}

class ReceiptReadingTest : public ::testing::Test {
protected:
    QString read(const Belegdaten& beleg, const QString& document = receipt) {
        // Queued behind whatever the test has queued before, so an error set up earlier answers
        // the first call and this record the second.
        model->queueStructured(beleg.toJson());
        return TestTasks::wait(ChatTasks::invoice(document));
    }

    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};

}

TEST(WantsInvoice, FindsTheReceiptWordsAnywhereInTheLowerCasedMessage) {
    struct Case {
        QString text;
        bool wanted;
    };
    // The words match inside longer ones: "Berechnung" holds "rechnung" and "belegt" holds
    // "beleg", so both count. "Läs upp" does not, although "Läs av kvittot" does.
    const Case cases[] = {
        {u"Bitte lies aus, was auf dem Kassenbon steht"_s, true},
        {u"read this receipt"_s, true},
        {u"Kannst du die RECHNUNG prüfen?"_s, true},
        {u"Was steht auf der Quittung?"_s, true},
        {u"Please check the INVOICE"_s, true},
        {u"Läs av kvittot"_s, true},
        {u"Vad står på fakturan?"_s, true},
        {u"Kolla min räkning"_s, true},
        {u"Die Berechnung stimmt nicht"_s, true},
        {u"Das ist belegt"_s, true},
        {u"Das war billig"_s, true},
        {u"Kannst du das auslesen?"_s, true},
        {u"Fasse das Dokument zusammen"_s, false},
        {u"What does this letter say?"_s, false},
        {u"Läs upp texten"_s, false},
        {u""_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatTasks::wantsInvoice(c.text), c.wanted) << c.text.toStdString();
}

TEST_F(ReceiptReadingTest, ListsTheFieldsAndMarksWhatTheDocumentDoesNotContain) {
    struct Case {
        const char* name;
        Belegdaten beleg;
        QString expected;
    };
    // Case, accents and spaces don't matter when a value is looked up, so "MULLER   gmbh" is
    // found, but "Mueller" is a different spelling and gets the mark. Values are shown trimmed at
    // the ends only. The currency is appended to the total unless it is there already: "1234,50
    // EUR" with "EUR" is not doubled.
    const Case cases[] = {
        {"everything found", paper,
         listing(u"Müller GmbH"_s, u"14.03.2024"_s, u"1234,50 EUR"_s, u"R-2024/117"_s, u"Druckerpapier"_s)},
        {"case, diacritics and spaces ignored",
         {u"  MULLER   gmbh\t"_s, u"14. 03. 2024"_s, u"1 234,50"_s, u""_s, u"R-2024/117"_s, u" Papier "_s},
         listing(u"MULLER   gmbh"_s, u"14. 03. 2024"_s, u"1 234,50"_s, u"R-2024/117"_s, u"Papier"_s)},
        {"invented values marked, description and currency never checked",
         {u"Mueller GmbH"_s, u"15.03.2024"_s, u"1234,50 EUR"_s, u"EUR"_s, u"R-999"_s, u"Urlaub"_s},
         listing(u"Mueller GmbH"_s + uncertain, u"15.03.2024"_s + uncertain, u"1234,50 EUR"_s,
                 u"R-999"_s + uncertain, u"Urlaub"_s)},
        {"total with another decimal separator gets the note",
         {u"Müller GmbH"_s, u""_s, u"1234.50"_s, u"USD"_s, u""_s, u""_s},
         listing(u"Müller GmbH"_s, u"–"_s, u"1234.50 USD"_s, u"–"_s, u"–"_s) + note},
        {"currency alone", {u""_s, u""_s, u""_s, u"EUR"_s, u""_s, u""_s},
         listing(u"–"_s, u"–"_s, u"EUR"_s, u"–"_s, u"–"_s)},
        {"all empty", {}, listing(u"–"_s, u"–"_s, u"–"_s, u"–"_s, u"–"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.beleg), c.expected);
    }
}

TEST_F(ReceiptReadingTest, TheModelSeesTheFirst4000CharactersButTheWholeDocumentIsSearched) {
    // The accented letter is the 4000th character, so a cut counted in UTF-8 bytes would lose it.
    // Number and sender stand behind the cut: the model is not shown them, yet they go unmarked
    // because the whole document is searched.
    const QString document = QString(3999, u'x') + u"é"_s + u"\nRechnungsnummer 4711, Ziegler KG"_s;
    Belegdaten beleg;
    beleg.absender = u"Ziegler KG"_s;
    beleg.rechnungsnummer = u"4711"_s;

    const QString answer = read(beleg, document);

    EXPECT_EQ(answer, listing(u"Ziegler KG"_s, u"–"_s, u"–"_s, u"4711"_s, u"–"_s));
    ASSERT_EQ(model->calls().size(), 1);
    const ScriptedCall call = model->calls().first();
    EXPECT_EQ(call.prompt, u"Lies aus diesem Beleg die Felder aus. Übernimm Werte genau wie im Text, erfinde nichts, "
                           u"lass Unbekanntes leer.\n\n"_s + QString(3999, u'x') + u"é"_s);
    EXPECT_EQ(call.instructions, u"Du liest Rechnungen und Belege aus."_s);
    EXPECT_EQ(call.model, SystemLanguageModel::defaultModel());
    EXPECT_EQ(call.schema, Belegdaten::schema());
    EXPECT_TRUE(call.includeSchemaInPrompt);
    EXPECT_TRUE(call.toolNames.isEmpty());
    EXPECT_EQ(call.options, GenerationOptions{}.limitedTo(Belegdaten::maxRecordTokens));
}

TEST_F(ReceiptReadingTest, AGuardrailRefusalIsAskedOnceMoreOfThePermissiveModel) {
    // Answers the first call; the record queued by read() is left for the second.
    model->queueError(GenerationError::Kind::guardrailViolation);

    const QString answer = read(paper);

    EXPECT_EQ(answer, listing(u"Müller GmbH"_s, u"14.03.2024"_s, u"1234,50 EUR"_s, u"R-2024/117"_s, u"Druckerpapier"_s));
    const QList<ScriptedCall> calls = model->calls();
    ASSERT_EQ(calls.size(), 2);
    // The second attempt starts a session of its own, and apart from the model it repeats the
    // first request unchanged.
    EXPECT_NE(calls[1].session, calls[0].session);
    EXPECT_EQ(calls[1].model.useCase(), SystemLanguageModel::UseCase::general);
    EXPECT_EQ(calls[1].model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
    EXPECT_EQ(calls[1].prompt, calls[0].prompt);
    EXPECT_EQ(calls[1].instructions, calls[0].instructions);
    EXPECT_EQ(calls[1].schema, calls[0].schema);
    EXPECT_EQ(calls[1].options, calls[0].options);
}

TEST_F(ReceiptReadingTest, OtherErrorsAndAnyErrorOfTheRetryReachTheCaller) {
    struct Case {
        QList<GenerationError::Kind> errors;
        GenerationError::Kind thrown;
    };
    // One error means no second attempt was made. With two, the first is the guardrail error that
    // starts the retry, and the second one is what the caller gets, even if it is a guardrail
    // error again.
    const Case cases[] = {
        {{GenerationError::Kind::exceededContextWindowSize}, GenerationError::Kind::exceededContextWindowSize},
        {{GenerationError::Kind::assetsUnavailable}, GenerationError::Kind::assetsUnavailable},
        {{GenerationError::Kind::guardrailViolation, GenerationError::Kind::guardrailViolation},
         GenerationError::Kind::guardrailViolation},
        {{GenerationError::Kind::guardrailViolation, GenerationError::Kind::refusal}, GenerationError::Kind::refusal},
    };
    for (const Case& c : cases) {
        // A new model for each case, because the record left over in the queue and the logged
        // calls would otherwise carry on into the next.
        model = ScriptedModel::install();
        for (GenerationError::Kind kind : c.errors)
            model->queueError(kind);
        // Left unused when the code is right: one attempt too many would receive it, return
        // normally and be reported below.
        model->queueStructured(paper.toJson());
        try {
            TestTasks::wait(ChatTasks::invoice(receipt));
            ADD_FAILURE() << "no error for " << GenerationError::toString(c.thrown).toStdString();
        } catch (const GenerationError& error) {
            EXPECT_EQ(error.kind(), c.thrown);
        }
        // As many calls as errors, so 1 without a retry and 2 with it.
        EXPECT_EQ(model->calls().size(), c.errors.size());
    }
}

TEST_F(ReceiptReadingTest, ARecordWithoutAllFieldsIsADecodingFailure) {
    // A missing field is an error, unlike an empty one, which is listed as a dash.
    model->queueStructured(QJsonObject{{"absender", "Müller GmbH"}});

    try {
        TestTasks::wait(ChatTasks::invoice(receipt));
        ADD_FAILURE() << "an incomplete record was listed";
    } catch (const GenerationError& error) {
        EXPECT_EQ(error.kind(), GenerationError::Kind::decodingFailure);
    }
}
