/*
 * Sends requests through DocumentMaker::handle and checks the preview, files, table and log that
 * come back, with a scripted model in place of the real one. A test queues drafts or errors, calls
 * make(), and then reads the result and the calls the model recorded. The queue has to be filled
 * before make(), which uses it up in order. The wording of the prompt decides the path: verbatim
 * text and the grouping or sorting of an attached table go without the model, while other requests
 * are drafted by it.
 */
#include "documents/ChatAttachment.h"
#include "documents/DocumentMaker.h"
#include "documents/TabellenEntwurf.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/ScriptedModel.h"
#include "platform/pdf/PdfDocument.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {
using Request = DocumentMaker::Request;
using Kind = GenerationError::Kind;

// Handed to handle() by make(), so the date line of a letter does not depend on the day the tests
// run.
const QDate today(2025, 12, 13);

// The sender is a placeholder on purpose: with a name in the context, "[Name]" has to give way to
// it in the finished letter.
QJsonObject letterDraft() {
    return QJsonObject{{"betreff", "Kündigung Wohnung"},
                       {"anrede", "Sehr geehrte Damen und Herren,"},
                       {"absaetze", QJsonArray{"hiermit kündige ich.", "Bitte bestätigen Sie."}},
                       {"gruss", "Mit freundlichen Grüßen"},
                       {"absender", "[Name]"}};
}

// The second section has an empty heading, which must leave no blank heading line in the preview.
// Its text is a list whose "- " marks stay as they are.
QJsonObject documentDraft() {
    return QJsonObject{
        {"titel", "Bienen"},
        {"abschnitte", QJsonArray{QJsonObject{{"ueberschrift", "Leben"}, {"text", "Bienen fliegen."}},
                                  QJsonObject{{"ueberschrift", ""}, {"text", "- Honig\n- Wachs"}}}}};
}

class DocumentGeneration : public ::testing::Test {
protected:
    // Waits until the task has ended. An error from the model leaves here as a GenerationError
    // exception, which the error tests catch. The defaults stand for a German request with no
    // source, no table and nothing known about the user.
    DocumentMaker::Result make(Request request, const QString& prompt,
                               std::optional<QString> source = std::nullopt,
                               std::optional<CSVTable> table = std::nullopt,
                               const QString& context = {}, Lang lang = Lang::de) {
        return TestTasks::wait(
            DocumentMaker::handle(request, prompt, source, table, context, lang, today));
    }

    // make() never passes the model on: handle() reaches the one installed here, so it has to be
    // in place before the first request. The fixture is built anew for each test, which starts the
    // queue and the recorded calls from empty.
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};

TEST_F(DocumentGeneration, LetterIsDraftedDatedPlacedAndSigned) {
    model->queueStructured(letterDraft());
    // Both sentences are used: "Hamburg" goes before the date, and "Jorun Falk" replaces the
    // "[Name]" of the draft as signature.
    const QString context = QStringLiteral("Der Nutzer wohnt in Hamburg. Der Nutzer heißt Jorun Falk.");
    const auto result = make(Request::document(ExportFormat::pdf),
                             QStringLiteral("Schreib eine Kündigung für meine Wohnung"), std::nullopt,
                             std::nullopt, context);

    EXPECT_EQ(result.preview,
              QStringLiteral("Hamburg, 13. Dezember 2025\n\n**Betreff: Kündigung Wohnung**\n\n"
                             "Sehr geehrte Damen und Herren,\n\nhiermit kündige ich.\n\n"
                             "Bitte bestätigen Sie.\n\nMit freundlichen Grüßen\n\nJorun Falk"));
    // A PDF request yields one file; the other formats below put their own file first and add a
    // PDF as the second.
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files.first().name, QStringLiteral("Brief Kündigung Wohnung.pdf"));
    EXPECT_EQ(result.log, QStringLiteral("Erstellt: Brief Kündigung Wohnung.pdf"));
    EXPECT_EQ(result.table, std::nullopt);
    const auto pdf = PdfDocument::open(result.files.first().data);
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->text().contains(QStringLiteral("hiermit kündige ich.")));

    ASSERT_EQ(model->calls().size(), 1);
    const ScriptedCall call = model->calls().first();
    EXPECT_EQ(call.model.guardrails(), SystemLanguageModel::Guardrails::standard);
    EXPECT_TRUE(call.instructions.endsWith(QStringLiteral("zum Beispiel [Datum]. Schreibe auf Deutsch.")));
    EXPECT_TRUE(call.toolNames.isEmpty());
    EXPECT_TRUE(call.includeSchemaInPrompt);
    // Arrays compare in order, so this pins the sequence of the fields as well as their presence.
    EXPECT_EQ(call.schema->value("required").toArray(),
              (QJsonArray{"betreff", "anrede", "absaetze", "gruss", "absender"}));
    // The prompt is built from the task, the rule to write in the first person, and the context,
    // which is appended word for word. The exact comparison also catches an additional block or a
    // changed blank line.
    EXPECT_EQ(call.prompt,
              QStringLiteral("Auftrag: Schreib eine Kündigung für meine Wohnung\n\nDer Brief ist aus "
                             "Sicht des Absenders in der Ich-Form geschrieben (ich, mein, meine "
                             "Tochter), nie in der dritten Person.\n\nBekannt über den Absender (nur "
                             "verwenden, was für das Dokument nötig ist, nie als Liste abschreiben): ")
                  + context);
}

TEST_F(DocumentGeneration, LetterWithoutPlaceInMemoryUsesThePlaceholderOfItsLanguage) {
    // Date, placeholder and file prefix follow the language one by one: Swedish has its own month
    // and "Brev" but keeps "[Ort]".
    const std::tuple<Lang, const char*, const char*> cases[] = {
        {Lang::de, "[Ort], 13. Dezember 2025", "Brief Kündigung Wohnung.docx"},
        {Lang::en, "[Place], 13 December 2025", "Letter Kündigung Wohnung.docx"},
        {Lang::sv, "[Ort], 13 december 2025", "Brev Kündigung Wohnung.docx"},
    };
    for (const auto& [lang, firstLine, fileName] : cases) {
        model->queueStructured(letterDraft());
        // The context does name a town, but in lower case, and it is not taken as a place: the
        // placeholder stays. The prompt is English in every pass, so the language of the result
        // comes from the argument and not from the prompt.
        const auto result = make(Request::document(ExportFormat::word), QStringLiteral("write a letter"),
                                 std::nullopt, std::nullopt, QStringLiteral("Der Nutzer wohnt in hamburg."), lang);
        EXPECT_TRUE(result.preview.startsWith(QString::fromUtf8(firstLine))) << result.preview.toStdString();
        ASSERT_EQ(result.files.size(), 2);
        EXPECT_EQ(result.files.at(0).name, QString::fromUtf8(fileName));
        EXPECT_EQ(result.files.at(1).format, ExportFormat::pdf);
    }
    // The model stays the same throughout the loop, so its calls add up and index 1 is the English
    // pass.
    EXPECT_TRUE(model->calls().at(1).instructions.endsWith(QStringLiteral("Schreibe auf Englisch.")));
}

TEST_F(DocumentGeneration, DocumentIsSectionedAndDeliveredInTheFormatThenAsPdf) {
    model->queueStructured(documentDraft());
    // 100 characters over the limit: the prompt below holds exactly 4,000 of them, followed by a
    // note to the model, and the preview ends with a hint to the user.
    const QString source = QString(4100, u's');
    const auto result = make(Request::document(ExportFormat::word),
                             QStringLiteral("Erstelle ein Word-Dokument über Bienen"), source,
                             std::nullopt, QStringLiteral("Der Nutzer heißt Jorun."));

    EXPECT_EQ(result.preview, QStringLiteral("**Bienen**\n\nLeben\nBienen fliegen.\n\n- Honig\n- Wachs\n\n"
                                             "Hinweis: Verwendet wurde nur der Anfang des Textes (etwa 4.000 Zeichen), "
                                             "der Rest ist nicht eingeflossen."));
    ASSERT_EQ(result.files.size(), 2);
    EXPECT_EQ(result.files.at(0).name, QStringLiteral("Bienen.docx"));
    EXPECT_EQ(result.files.at(1).name, QStringLiteral("Bienen.pdf"));
    // The log names only the file in the requested format, not the PDF that comes with it.
    EXPECT_EQ(result.log, QStringLiteral("Erstellt: Bienen.docx"));
    EXPECT_EQ(model->calls().first().prompt,
              QStringLiteral("Auftrag: Erstelle ein Word-Dokument über Bienen\n\nGrundlage (nur diese "
                             "Angaben verwenden):\n")
                  + QString(4000, u's') + QStringLiteral("\n(Das ist nur der Anfang eines längeren Textes.)"))
        << "no sender block without letter or about-me words; the source is cut, and the model is told";

    model->queueStructured(documentDraft());
    // Exactly 4,000 characters is the edge case: the source still counts as whole, so neither the
    // prompt nor the preview speaks of a cut.
    const auto whole = make(Request::document(ExportFormat::pdf), QStringLiteral("Erstelle ein PDF über Bienen"),
                            QString(4000, u's'), std::nullopt, {}, Lang::en);
    EXPECT_EQ(whole.preview, QStringLiteral("**Bienen**\n\nLeben\nBienen fliegen.\n\n- Honig\n- Wachs"))
        << "a source used whole needs no note";
    EXPECT_FALSE(model->calls().last().prompt.contains(QStringLiteral("nur der Anfang")));
}

TEST_F(DocumentGeneration, AboutMeRequestCarriesTheMemoryButOnlyWhenThereIsSome) {
    model->queueStructured(documentDraft());
    // Each of the two requests below uses up one draft, so two are queued.
    model->queueStructured(documentDraft());
    make(Request::document(ExportFormat::pdf), QStringLiteral("Erstelle meinen Lebenslauf als PDF"),
         std::nullopt, std::nullopt, QStringLiteral("Der Nutzer heißt Jorun."));
    make(Request::document(ExportFormat::pdf), QStringLiteral("Erstelle meinen Lebenslauf als PDF"));
    EXPECT_TRUE(model->calls().at(0).prompt.endsWith(QStringLiteral("abschreiben): Der Nutzer heißt Jorun.")));
    // With an empty context the prompt is the task alone; an introduction to the sender with
    // nothing after it would be left hanging.
    EXPECT_EQ(model->calls().at(1).prompt, QStringLiteral("Auftrag: Erstelle meinen Lebenslauf als PDF"));
}

TEST_F(DocumentGeneration, VerbatimTextIsTakenWithoutTheModel) {
    // The text after the colon is the content, and its first line becomes the title. The numbers
    // run 1, 2, 1 to show that they are kept and not counted anew, while the indent before "2." is
    // dropped.
    const QString prompt = QStringLiteral(
        "Erstelle ein PDF mit folgendem Inhalt:\nEinladung\n1. Anreise\n  2. Programm\n"
        "1. Wir treffen uns um 10 Uhr.\nBitte pünktlich sein, es gibt Kaffee.");
    const auto result = make(Request::document(ExportFormat::pdf), prompt);

    EXPECT_EQ(model->calls().size(), 0);
    EXPECT_EQ(result.preview, QStringLiteral("**Einladung**\n\n1. Anreise\n2. Programm\n"
                                             "1. Wir treffen uns um 10 Uhr.\nBitte pünktlich sein, es gibt Kaffee."));
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files.first().name, QStringLiteral("Einladung.pdf"));
    EXPECT_EQ(result.log, QStringLiteral("Erstellt (Text wörtlich übernommen): Einladung.pdf"));
    const auto pdf = PdfDocument::open(result.files.first().data);
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->text().contains(QStringLiteral("2. Programm")));
    // The prompt holds no "##", so any found here would have been added on the way to the PDF.
    EXPECT_FALSE(pdf->text().contains(QStringLiteral("##")));
}

TEST_F(DocumentGeneration, OneLineVerbatimTextHasNoTitleAndIsNamedByItsWords) {
    const QString body = QStringLiteral("Dies ist ein Text, der genau so in die Datei soll, bitte.");
    const auto result = make(Request::document(ExportFormat::text),
                             QStringLiteral("Speichere diesen Text als Datei: ") + body);
    // With a single line there is nothing left to follow a title, so the preview is the bare text
    // without a bold first line. The file name comes from its opening words instead.
    EXPECT_EQ(result.preview, body);
    ASSERT_EQ(result.files.size(), 2);
    EXPECT_EQ(result.files.at(0).name, QStringLiteral("Dies ist ein Text, der.txt"));
    // The text file holds the UTF-8 bytes of the body and nothing else, not even a final line
    // break.
    EXPECT_EQ(result.files.at(0).data, body.toUtf8());
}

TEST_F(DocumentGeneration, DraftedTableRowsArePaddedAndCut) {
    // Three columns meet rows of two, three and four values. "Erde" gets an empty third cell,
    // "Mars" stays as it is, and "Saturn" loses "extra", so every row ends up as wide as the
    // header.
    model->queueStructured(QJsonObject{
        {"titel", "Planeten"},
        {"spalten", QJsonArray{"Name", "Monde", "Ring"}},
        {"zeilen", QJsonArray{QJsonObject{{"werte", QJsonArray{"Erde", "1"}}},
                              QJsonObject{{"werte", QJsonArray{"Mars", "2", "nein"}}},
                              QJsonObject{{"werte", QJsonArray{"Saturn", "146", "ja", "extra"}}}}}});
    const auto result = make(Request::table(), QStringLiteral("Mach eine Tabelle der Planeten"));

    const TableData expected{QStringLiteral("Planeten"),
                             {"Name", "Monde", "Ring"},
                             {{"Erde", "1", ""}, {"Mars", "2", "nein"}, {"Saturn", "146", "ja"}}};
    // An empty optional never equals a table, so this needs no ASSERT before it.
    EXPECT_EQ(result.table, expected);
    // The preview is only the title; the rows travel in result.table.
    EXPECT_EQ(result.preview, QStringLiteral("**Planeten**"));
    EXPECT_EQ(result.log, QStringLiteral("Erstellt: Tabelle Planeten"));
    ASSERT_EQ(result.files.size(), 2);
    EXPECT_EQ(result.files.at(0).name, QStringLiteral("Planeten.csv"));
    EXPECT_EQ(result.files.at(1).name, QStringLiteral("Planeten.pdf"));
    EXPECT_EQ(model->calls().first().schema, TabellenEntwurf::schema());
}

TEST_F(DocumentGeneration, AttachedTableIsGroupedWithoutTheModelWhenAsked) {
    const CSVTable costs{{"Kategorie", "Betrag"},
                         {{"Miete", "800"}, {"Essen", "120,50"}, {"Essen", "30"}, {"Miete", "800"}}};
    const auto grouped = make(Request::table(), QStringLiteral("Summe pro Kategorie als Tabelle"),
                              std::nullopt, costs);
    EXPECT_EQ(model->calls().size(), 0);
    ASSERT_TRUE(grouped.table);
    // The expected table comes from grouped() itself, so this checks that columns 0 and 1 were
    // chosen and not the sums. Sums written out by hand are in the bank export test.
    EXPECT_EQ(grouped.table, costs.grouped(0, 1, Lang::de));
    EXPECT_EQ(grouped.log, QStringLiteral("Tabelle aus Datei berechnet: ") + grouped.table->title);
    EXPECT_EQ(grouped.files.size(), 2);

    // One column and no rows is enough of a draft for the request to go through. It is queued only
    // now, after the grouping has shown that it makes no call.
    model->queueStructured(QJsonObject{{"titel", "T"}, {"spalten", QJsonArray{"A"}}, {"zeilen", QJsonArray{}}});
    make(Request::table(), QStringLiteral("Mach daraus eine Tabelle"), std::nullopt, costs);
    EXPECT_EQ(model->calls().size(), 1) << "no grouping words: the model drafts";
}

TEST_F(DocumentGeneration, AttachedTableIsSortedWithoutTheModelWhenAskedAndGroupingComesFirst) {
    const CSVTable costs{{"Kategorie", "Betrag"},
                         {{"Miete", "800"}, {"Essen", "120,50"}, {"Essen", "30"}, {"Miete", "800"}}};
    const auto sorted = make(Request::table(), QStringLiteral("Erstelle eine Tabelle aller Buchungen, sortiert nach Betrag"),
                             std::nullopt, costs);
    EXPECT_EQ(model->calls().size(), 0);
    // The order is by amount: 30, 120,50, 800, 800. Sorted as text, "120,50" would come before
    // "30". The cells keep their spelling, and both equal "Miete" rows survive.
    const TableData expected{QStringLiteral("Sortiert nach Betrag"),
                             {"Kategorie", "Betrag"},
                             {{"Essen", "30"}, {"Essen", "120,50"}, {"Miete", "800"}, {"Miete", "800"}}};
    EXPECT_EQ(sorted.table, expected);
    EXPECT_EQ(sorted.log, QStringLiteral("Tabelle aus Datei berechnet: Sortiert nach Betrag"));
    EXPECT_EQ(sorted.files.size(), 2);

    const auto grouped = make(Request::table(), QStringLiteral("Summe pro Kategorie als Tabelle, sortiert nach Betrag"),
                              std::nullopt, costs);
    // The prompt asks for both, and the result is the plain grouping, without a sort on top.
    EXPECT_EQ(grouped.table, costs.grouped(0, 1, Lang::de));

    model->queueStructured(QJsonObject{{"titel", "T"}, {"spalten", QJsonArray{"A"}}, {"zeilen", QJsonArray{}}});
    // "nach" by itself does not start a sort: "Vorlage" is not a column of this table, unlike
    // "Betrag" above.
    make(Request::table(), QStringLiteral("Mach eine Tabelle nach Vorlage der Bank"), std::nullopt, costs);
    EXPECT_EQ(model->calls().size(), 1) << "no column to sort by: the model drafts";
}

// A grouped sum of a column the table lacks says so, without the model and without summing
// another column.
TEST_F(DocumentGeneration, ASumOfAColumnTheTableLacksSaysSo) {
    // Two columns of numbers are left to choose from, so quietly summing one of them would give a
    // believable but wrong table.
    const CSVTable shop{{"Kategorie", "Menge", "Preis"}, {{"Obst", "3", "4,20"}, {"Brot", "1", "3,10"}}};
    const auto result = make(Request::table(), QStringLiteral("Tabelle: Summe von Gewicht pro Kategorie"), std::nullopt, shop);
    // The answer stands in the preview and lists the existing columns, so the user can ask again;
    // files and table stay empty.
    EXPECT_EQ(result.preview, QStringLiteral("Die Tabelle hat keine Spalte „Gewicht“. Spalten: Kategorie, Menge, Preis."));
    EXPECT_TRUE(result.files.isEmpty());
    EXPECT_EQ(result.table, std::nullopt);
    EXPECT_TRUE(model->calls().isEmpty());
    // The counterpart: "Menge" exists, and naming it decides which of the two number columns is
    // summed, as the title shows.
    const auto named = make(Request::table(), QStringLiteral("Tabelle: Summe der Menge pro Kategorie"), std::nullopt, shop);
    ASSERT_TRUE(named.table);
    EXPECT_EQ(named.table->title, QStringLiteral("Menge pro Kategorie"));
}

// A bank's export: the amount sits left of account numbers, bank codes and IBANs.
TEST_F(DocumentGeneration, ABankExportIsSummedByItsAmountColumn) {
    // The table comes from a file through ChatAttachment::load, so this test covers the way from
    // the CSV to the sums and not only the grouping.
    const ChatAttachment attachment = TestTasks::wait(ChatAttachment::load(
        QUrl::fromLocalFile(TestEnvironment::fixturePath(QStringLiteral("documents/girokonto.csv")))));
    ASSERT_TRUE(attachment.table);
    // The prompt names the column to group by but none to sum, so the amount column has to be
    // found from the table.
    const auto result = make(Request::table(), QStringLiteral("Erstelle eine Tabelle: Summe pro Umsatzart"),
                             std::nullopt, attachment.table);
    EXPECT_EQ(model->calls().size(), 0);
    // The last row adds up the others: 1 + 3 = 4 bookings, and 2.310,55 - 78,22 = 2.232,33.
    // Numbers are written the German way, with a point for thousands and a comma for decimals.
    const TableData expected{QStringLiteral("Betrag pro Umsatzart"),
                             {"Umsatzart", "Anzahl", "Summe Betrag"},
                             {{"Gutschrift", "1", "2.310,55"}, {"Lastschrift", "3", "-78,22"}, {"Gesamt", "4", "2.232,33"}}};
    EXPECT_EQ(result.table, expected);
    ASSERT_EQ(result.files.size(), 2);
    EXPECT_EQ(result.files.first().name, QStringLiteral("Betrag pro Umsatzart.csv"));
    // Semicolons separate the fields, so the decimal comma of -78,22 needs no quotes; lines end in
    // CRLF.
    EXPECT_TRUE(result.files.first().data.contains("Lastschrift;3;-78,22\r\n"));
}

TEST_F(DocumentGeneration, AVerbatimTextsHeadingMarksStayOutOfItsTitle) {
    // The first line is the title here too, but it carries "## ". The marks have to go from both
    // the bold line of the preview and the file name.
    const auto result = make(Request::document(ExportFormat::pdf),
                             QStringLiteral("Erstelle ein PDF mit folgendem Inhalt:\n## Überschrift\n"
                                            "Der Text darunter ist lang genug für den Inhalt."));
    EXPECT_TRUE(result.preview.startsWith(QStringLiteral("**Überschrift**\n\n"))) << result.preview.toStdString();
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files.first().name, QStringLiteral("Überschrift.pdf"));
}

TEST_F(DocumentGeneration, GuardrailRefusalIsRetriedOnceOnThePermissiveModel) {
    // Answers are given out in the order they were queued: the first call is refused, the second
    // gets the draft.
    model->queueError(Kind::guardrailViolation);
    model->queueStructured(documentDraft());
    const auto result = make(Request::document(ExportFormat::pdf), QStringLiteral("Erstelle ein PDF über Bienen"),
                             std::nullopt, std::nullopt, {}, Lang::sv);
    EXPECT_EQ(result.log, QStringLiteral("Erstellt: Bienen.pdf"));
    ASSERT_EQ(model->calls().size(), 2);
    const ScriptedCall retry = model->calls().at(1);
    EXPECT_EQ(retry.model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
    EXPECT_EQ(retry.model.useCase(), SystemLanguageModel::UseCase::general);
    // The retry runs in a new session with the same prompt and schema, so only the model's
    // guardrails differ and the refused exchange is not carried along. The language of the
    // instructions stays too, as the last check shows.
    EXPECT_NE(retry.session, model->calls().at(0).session);
    EXPECT_EQ(retry.prompt, model->calls().at(0).prompt);
    EXPECT_EQ(retry.schema, model->calls().at(0).schema);
    EXPECT_TRUE(retry.instructions.endsWith(QStringLiteral("Schreibe auf Schwedisch.")));
}

TEST_F(DocumentGeneration, ModelErrorsReachTheCaller) {
    struct Case {
        QList<Kind> errors;
        Kind thrown;
        qsizetype calls;
    };
    // Only a guardrail violation leads to a second call, and there is no third. If the retry fails
    // as well, its own error is the one thrown: a violation followed by a refusal ends as a
    // refusal. A full context window is reported after one call.
    const Case cases[] = {
        {{Kind::guardrailViolation, Kind::guardrailViolation}, Kind::guardrailViolation, 2},
        {{Kind::guardrailViolation, Kind::refusal}, Kind::refusal, 2},
        {{Kind::exceededContextWindowSize}, Kind::exceededContextWindowSize, 1},
    };
    for (const Case& c : cases) {
        // A new model for each case starts the calls from zero, so the count below belongs to this
        // case alone.
        model = ScriptedModel::install();
        for (Kind kind : c.errors)
            model->queueError(kind);
        try {
            make(Request::document(ExportFormat::pdf), QStringLiteral("Schreib einen Brief an Tove"));
            // Without this line a request that wrongly succeeded would skip the catch block and
            // leave the kind unchecked.
            ADD_FAILURE() << "no error";
        } catch (const GenerationError& error) {
            EXPECT_EQ(error.kind(), c.thrown);
        }
        EXPECT_EQ(model->calls().size(), c.calls);
    }
}

TEST_F(DocumentGeneration, DraftMissingAFieldIsADecodingFailure) {
    // The draft has a title but no "abschnitte". The gap is reported as a GenerationError, like
    // the model's own errors, so a caller can handle both in one catch block.
    model->queueStructured(QJsonObject{{"titel", "Bienen"}});
    try {
        make(Request::document(ExportFormat::pdf), QStringLiteral("Erstelle ein PDF über Bienen"));
        ADD_FAILURE() << "no error";
    } catch (const GenerationError& error) {
        EXPECT_EQ(error.kind(), Kind::decodingFailure);
    }
}
}
