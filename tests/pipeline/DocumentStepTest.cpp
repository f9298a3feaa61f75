/*
 * Checks how a chat request becomes a document or a table file. The turn tests seed the chat or
 * the scripted model, send a message through the fixture, and read the last message, its files and
 * tool chips, the model's calls and the archive. The routing and material tests run no turn: they
 * fill a ChainInput by hand and compare what DocumentStep returns for it. A document's content
 * comes from a structured reply of the model, so an outcome must be queued before sending, while
 * tables are computed from the attachment without a model call.
 */
#include "TurnFixture.h"

#include "pipeline/DocumentStep.h"
#include "platform/lm/GenerationError.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

class DocumentStepTest : public TurnFixture {};

// The structured reply the model is scripted to give. Its title ends up as the bold first line and
// as the file name Bienen.pdf, its section as a heading line followed by the text.
QJsonObject beeDraft() {
    return QJsonObject{{"titel", "Bienen"},
                       {"abschnitte", QJsonArray{QJsonObject{{"ueberschrift", "Leben"}, {"text", "Bienen fliegen."}}}}};
}

// Columns count from 0: Datum, Kunde, Region, Betrag. The amounts 10, 20, 5 are out of order, and
// Ari and Nord occur twice, so file order, either sort direction and a filter by region all leave
// different lists of customers. The expected orders below depend on these rows.
const CSVTable sales{{u"Datum"_s, u"Kunde"_s, u"Region"_s, u"Betrag"_s},
                     {{u"1.2.2024"_s, u"Ari"_s, u"Nord"_s, u"10"_s},
                      {u"2.2.2024"_s, u"Bo"_s, u"Süd"_s, u"20"_s},
                      {u"3.2.2024"_s, u"Ari"_s, u"Nord"_s, u"5"_s}}};

// The table is set apart from the text, so the text need not be CSV. The sales attachment's text
// is the single word Umsätze, so rows in a result must come from the table.
ChatAttachment attached(const QString& name, const QString& text, std::optional<CSVTable> table = std::nullopt) {
    ChatAttachment attachment = ChatAttachment::textual(name, ChatAttachment::Kind::text, text, QString());
    attachment.table = std::move(table);
    return attachment;
}

}

TEST_F(DocumentStepTest, APdfOfThePreviousAnswerIsShownWithItsFileAndOneChip) {
    // The request's "daraus" points back at an answer, so there must be one in the chat before the
    // turn starts.
    chat.setMessages({question(u"Was machen Bienen?"_s), answer(u"Bienen sammeln Nektar."_s)});
    model->queueStructured(beeDraft());

    const QStringList shown = workingTextsDuring(u"Mach daraus ein PDF"_s);

    const QString preview = u"**Bienen**\n\nLeben\nBienen fliegen."_s;
    EXPECT_EQ(shown, (QStringList{u"Erstelle …"_s}));
    EXPECT_EQ(last().text, preview);
    EXPECT_FALSE(last().working);
    ASSERT_EQ(last().files.size(), 1);
    EXPECT_EQ(last().files.first().name, u"Bienen.pdf"_s);
    EXPECT_EQ(last().table, std::nullopt);
    EXPECT_EQ(last().tools, QStringList{u"Erstellt: Bienen.pdf"_s});
    // The previous answer is the material for the draft, so it has to reach the model, here as the
    // end of the prompt.
    EXPECT_TRUE(model->calls().first().prompt.endsWith(u"Bienen sammeln Nektar."_s));
    EXPECT_EQ(archived(), QStringList{u"Nutzer: Mach daraus ein PDF\nKI: "_s + preview});
    // The draft was a model call, yet it does not count as the model answering, and creating a
    // document leaves the memory untouched.
    EXPECT_FALSE(modelAnswered());
    EXPECT_TRUE(memoryUpdates.isEmpty());
}

TEST_F(DocumentStepTest, AnAttachedTableIsSummedIntoTheAnswer) {
    send(u"Bau mir eine Tabelle: Summe pro Region"_s, {attached(u"umsatz.csv"_s, u"Umsätze"_s, sales)});

    // Stops the test if no table came, because the lines below dereference the optional.
    ASSERT_TRUE(last().table);
    // Column 2 is Region and column 3 is Betrag: Nord adds up to 10 + 5 = 15, Süd to 20.
    EXPECT_EQ(last().table, sales.grouped(2, 3, Lang::de));
    EXPECT_EQ(last().text, u"**"_s + last().table->title + u"**"_s);
    EXPECT_EQ(last().files.size(), 2);
    EXPECT_EQ(last().tools, QStringList{u"Tabelle aus Datei berechnet: "_s + last().table->title});
    EXPECT_TRUE(model->calls().isEmpty());
}

// Sorting, filtering or exporting an attached table is done on every row of the file, in
// plain words without a word of creating, and also when a PDF of it is asked for.
TEST_F(DocumentStepTest, EverySortFilterOrExportOfAnAttachedTableIsMadeFromTheWholeFile) {
    struct Case {
        QString request;
        QString title;
        QStringList customers;  // the rows' order
    };
    // The amounts 10, 20, 5 belong to Ari, Bo, Ari. Ascending is 5, 10, 20, so Ari, Ari, Bo;
    // descending is Bo, Ari, Ari; an export keeps the file's order Ari, Bo, Ari. "amount" and
    // "belopp" still find the column Betrag, whose header stays as it is in the title while the
    // words around it follow the request's language.
    const QList<Case> cases{
        {u"Sortiere die Tabelle nach Betrag"_s, u"Sortiert nach Betrag"_s, {u"Ari"_s, u"Ari"_s, u"Bo"_s}},
        {u"Kannst du die Tabelle nach Betrag sortieren?"_s, u"Sortiert nach Betrag"_s, {u"Ari"_s, u"Ari"_s, u"Bo"_s}},
        {u"Sort the table by amount, largest first"_s, u"Sorted by Betrag, descending"_s, {u"Bo"_s, u"Ari"_s, u"Ari"_s}},
        {u"Sortera tabellen efter belopp"_s, u"Sorterad efter Betrag"_s, {u"Ari"_s, u"Ari"_s, u"Bo"_s}},
        {u"Erstelle eine sortierte Tabelle nach Betrag"_s, u"Sortiert nach Betrag"_s, {u"Ari"_s, u"Ari"_s, u"Bo"_s}},
        {u"Zeig mir die Tabelle sortiert nach Kunde, neueste zuerst"_s, u"Sortiert nach Kunde, absteigend"_s,
         {u"Bo"_s, u"Ari"_s, u"Ari"_s}},
        {u"Make a PDF of the table sorted by amount"_s, u"Sorted by Betrag"_s, {u"Ari"_s, u"Ari"_s, u"Bo"_s}},
        {u"Exportiere die Tabelle als CSV"_s, u"Tabelle"_s, {u"Ari"_s, u"Bo"_s, u"Ari"_s}},
        {u"Zeig mir die Tabelle nur Nord"_s, u"Nur Nord"_s, {u"Ari"_s, u"Ari"_s}},
        {u"Zeig mir nur Süd"_s, u"Nur Süd"_s, {u"Bo"_s}},
        {u"Alles außer Süd"_s, u"Ohne Süd"_s, {u"Ari"_s, u"Ari"_s}},
    };
    for (const Case& c : cases) {
        startOver();
        send(c.request, {attached(u"umsatz.csv"_s, u"Umsätze"_s, sales)});
        ASSERT_TRUE(last().table) << c.request.toStdString();
        EXPECT_EQ(last().table->title, c.title) << c.request.toStdString();
        QStringList customers;
        // Column 1 is Kunde. For a row that is too short value() gives an empty string, so the
        // comparison below fails instead of the run ending.
        for (const QStringList& row : last().table->rows)
            customers.append(row.value(1));
        EXPECT_EQ(customers, c.customers) << c.request.toStdString();
        EXPECT_EQ(last().files.size(), 2) << c.request.toStdString();
        // Rows are picked and ordered without the model, so a case that reached it fails here even
        // if its table looks right.
        EXPECT_TRUE(model->calls().isEmpty()) << c.request.toStdString();
    }
}

// Without a table, or asking how or for a text about it, the message goes on as before.
TEST(DocumentRouting, OnlyWorkOnAnAttachedTableIsTakenAsATableRequest) {
    ChainInput withTable;
    withTable.turnAttachments = {attached(u"umsatz.csv"_s, u"Umsätze"_s, sales)};
    ChainInput withoutTable;
    // Both inputs get the same text and differ in the attachment alone, which shows that the table
    // decides.
    const QString sort = u"Sortiere die Tabelle nach Betrag"_s;
    withTable.text = sort;
    withoutTable.text = sort;
    EXPECT_EQ(DocumentStep::requestOf(withTable), DocumentMaker::Request::table());
    EXPECT_EQ(DocumentStep::requestOf(withoutTable), std::nullopt);
    // Near misses that mention a table or sorting: a how-to, a question about the content, a
    // summary that also asks to sort, and "Sorte", a noun that merely begins like the verb.
    for (const QString& text : {u"Wie sortiere ich eine Tabelle in Excel?"_s, u"Was steht in der Tabelle?"_s,
                                u"Fasse die Tabelle zusammen und sortiere sie nach Betrag"_s,
                                u"Welche Sorte Äpfel ist in der Tabelle am teuersten?"_s}) {
        withTable.text = text;
        EXPECT_EQ(DocumentStep::requestOf(withTable), std::nullopt) << text.toStdString();
    }
    // A summary has to be written, so naming a format here makes it a document request and not a
    // table request.
    withTable.text = u"Mach eine Zusammenfassung der Tabelle als PDF"_s;
    EXPECT_EQ(DocumentStep::requestOf(withTable), DocumentMaker::Request::document(ExportFormat::pdf));
}

// A question about the attached table, or what the user did with it, is the model's; a
// request in other words, or for a Word file, is the table's.
TEST(DocumentRouting, QuestionsAboutAnAttachedTableAreNoRequestsOfIt) {
    ChainInput withTable;
    withTable.turnAttachments = {attached(u"umsatz.csv"_s, u"Umsätze"_s, sales)};
    // These use words that make a request elsewhere, such as sortiert, nur and CSV, but in a
    // question or in a report of what is already done.
    for (const QString& text : {u"Ist die Tabelle nach Betrag sortiert?"_s, u"Är tabellen sorterad?"_s,
                                u"Hab die Tabelle schon nach Datum sortiert, danke!"_s,
                                u"Nur kurz: ist die Datei vollständig?"_s, u"Ist diese CSV-Datei gültig?"_s}) {
        withTable.text = text;
        EXPECT_EQ(DocumentStep::requestOf(withTable), std::nullopt) << text.toStdString();
    }
    // With no format named the request falls to CSV. Naming a Word file changes the format, not
    // the kind of request.
    const struct {
        QString text;
        ExportFormat format;
    } requests[] = {
        {u"Summe pro Region"_s, ExportFormat::csv},
        {u"Total per region"_s, ExportFormat::csv},
        {u"Exportiere die Tabelle als Word-Datei"_s, ExportFormat::word},
        {u"Gib mir die Tabelle als Word-Datei"_s, ExportFormat::word},
        {u"Erstelle eine Word-Datei mit allen Zeilen, sortiert nach Datum"_s, ExportFormat::word},
    };
    for (const auto& request : requests) {
        withTable.text = request.text;
        EXPECT_EQ(DocumentStep::requestOf(withTable), DocumentMaker::Request::table(request.format))
            << request.text.toStdString();
    }
}

TEST_F(DocumentStepTest, ATableAskedForAsAWordFileComesAsWordBesideItsCsvAndPdf) {
    send(u"Export the table as a Word file"_s, {attached(u"umsatz.csv"_s, u"Umsätze"_s, sales)});
    ASSERT_TRUE(last().table);
    QStringList names;
    for (const GeneratedFile& file : last().files)
        names.append(file.name);
    // The format asked for comes first, ahead of the CSV and the PDF.
    EXPECT_EQ(names, (QStringList{u"Table.docx"_s, u"Table.csv"_s, u"Table.pdf"_s})) << "named in the language of the request";
    EXPECT_TRUE(last().files.first().data.startsWith("PK")) << "a Word file is a zip archive";
    EXPECT_TRUE(model->calls().isEmpty());
}

TEST_F(DocumentStepTest, AFailedCreationIsArchivedWithItsFailureLineAndNoChips) {
    // Queued in place of a draft, so the creation fails in its model call.
    model->queueError(GenerationError::Kind::rateLimited);

    send(u"Erstelle ein Word-Dokument über Bienen"_s);

    // The description of the model's error stands in brackets inside the step's own sentence.
    const QString failure =
        u"Das ließ sich leider nicht erstellen (Das Modell ist gerade ausgelastet. Versuche es gleich noch einmal)."_s;
    EXPECT_EQ(last().text, failure);
    EXPECT_TRUE(last().failed) << "a command line run reports it as a failure";
    EXPECT_TRUE(last().files.isEmpty());
    EXPECT_TRUE(last().tools.isEmpty());
    EXPECT_FALSE(last().working);
    // A failed creation still goes to the archive as an exchange, while the memory gets no update.
    EXPECT_EQ(archived(), QStringList{u"Nutzer: Erstelle ein Word-Dokument über Bienen\nKI: "_s + failure});
    EXPECT_TRUE(memoryUpdates.isEmpty());
}

TEST(DocumentMaterial, TheTurnsAttachmentsComeFirstThenFileModeThenThePreviousAnswer) {
    // Of the three attachments just notes carries a table, so a case that yields one shows where
    // it was found.
    const ChatAttachment letter = attached(u"brief.txt"_s, u"Brief"_s);
    const ChatAttachment notes = attached(u"notizen.txt"_s, u"Notizen"_s, sales);
    const ChatAttachment list = attached(u"liste.txt"_s, u"Liste"_s);
    struct Case {
        const char* name;
        ChainInput input;
        // No value means there is nothing to work from, which is not the same as an empty text.
        std::optional<QString> source;
        std::optional<CSVTable> table;
    };
    // Text and table are looked up separately. In the first case the turn's attachment text wins
    // over file mode and the previous answer, but letter has no table, so the one of notes is
    // still found in file mode. The last two yield nothing: either there is no previous answer, or
    // the request names a topic of its own and does not point back.
    const Case cases[] = {
        {"attachment over file mode",
         {.text = u"Mach daraus ein PDF"_s, .attachmentText = u"Anhang"_s, .turnAttachments = {letter},
          .fileAttachments = {notes}, .previousAnswer = u"Antwort"_s},
         u"Anhang"_s, sales},
        {"file mode texts joined",
         {.text = u"Mach daraus ein PDF"_s, .fileAttachments = {list, notes}, .previousAnswer = u"Antwort"_s},
         u"Liste\n\nNotizen"_s, sales},
        {"previous answer when pointed at",
         {.text = u"Mach daraus ein PDF"_s, .previousAnswer = u"Antwort"_s}, u"Antwort"_s, std::nullopt},
        {"no previous answer", {.text = u"Mach daraus ein PDF"_s}, std::nullopt, std::nullopt},
        {"nothing pointed at", {.text = u"Erstelle ein PDF über Katzen"_s, .previousAnswer = u"Antwort"_s},
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentStep::source(c.input), c.source);
        EXPECT_EQ(DocumentStep::table(c.input), c.table);
    }
}
