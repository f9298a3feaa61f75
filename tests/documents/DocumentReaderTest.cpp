/*
 * Feeds DocumentReader archives built in memory, a fixture file and package folders on disk, and
 * compares the outcome with an exact expectation. The URL picks the format through its extension
 * while the bytes carry the content; for a package folder the bytes are empty and the URL leads to
 * the files inside. The outcome is an optional variant: plain text, a Preview holding image and
 * PDF bytes, or nullopt when nothing could be read. Empty text and nullopt are different answers,
 * and the tests keep them apart. OfficeFiles and ZipBuilder do the packing, so the strings here
 * show little more than the markup under test.
 */
#include "OfficeFiles.h"
#include "ZipBuilder.h"
#include "documents/DocumentReader.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Nothing here creates these paths. The tests that use them hand the bytes over separately, so the
// URL contributes just the name and its extension.
QUrl file(const QString& name) {
    return QUrl::fromLocalFile(QStringLiteral("/tmp/") + name);
}

// Goes through the variant into the optional, so both sides of EXPECT_EQ have the type that read
// returns. An empty QString still gives an optional with a value, which is unequal to nullopt.
std::optional<DocumentReader::Result> textResult(const QString& text) {
    return DocumentReader::Result(text);
}

// Several tests share this body. It puts a self-closed paragraph, a sentence split over three
// runs, two empty paragraphs in a row, a tab, escaped characters, a line break and table cells
// into one document; changing any of them changes the expected text in
// ReadsTheBodyOfAWordDocument.
const QString letterBody = QStringLiteral(
    "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r><w:t>Kündigung</w:t></w:r></w:p>"
    "<w:p/>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Sehr geehrte </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
    "<w:t>Frau Öztürk</w:t></w:r><w:r><w:t>,</w:t></w:r></w:p>"
    "<w:p></w:p><w:p></w:p>"
    "<w:p><w:r><w:t>Betrag:</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>12,50 &amp; mehr &lt;netto&gt;</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>Zeile eins</w:t></w:r><w:r><w:br/></w:r><w:r><w:t>Zeile zwei</w:t></w:r></w:p>"
    "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Zelle A</w:t></w:r></w:p></w:tc>"
    "<w:tc><w:p><w:r><w:t>Zelle B</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
}

// Lines come from closing paragraph tags, so the self-closed <w:p/> after the title adds none. The
// sentence and the two empty paragraphs after it close three paragraphs in a row, and those three
// line breaks are cut to two, which leaves one blank line before "Betrag:". A table cell becomes a
// line because its paragraph ends there.
TEST(DocumentReader, ReadsTheBodyOfAWordDocument) {
    EXPECT_EQ(DocumentReader::read(OfficeFiles::docx(letterBody), file(QStringLiteral("Brief.docx"))),
              textResult(QStringLiteral("Kündigung\nSehr geehrte Frau Öztürk,\n\nBetrag:\t12,50 & mehr <netto>\n"
                                        "Zeile einsZeile zwei\nZelle A\nZelle B")));
}

// A table of contents as Word writes it: the field codes and a deleted tracked change are
// in the file but not on the page.
TEST(DocumentReader, FieldCodesAndDeletedTextOfAWordDocumentAreNotRead) {
    // The outer TOC field opens in the first paragraph and closes in the second, with a PAGEREF
    // field nested inside it, so begin and end marks cannot be paired within one paragraph. What
    // follows a separate mark is the field's visible result and has to stay: the heading and its
    // page number 3.
    const QString body = QStringLiteral(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
        "<w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" \\h \\z \\u </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
        "<w:hyperlink w:anchor=\"_Toc435011636\"><w:r><w:t>Einleitung</w:t></w:r><w:r><w:tab/></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
        "<w:r><w:instrText xml:space=\"preserve\"> PAGEREF _Toc435011636 \\h </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:hyperlink></w:p>"
        "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        "<w:p><w:r><w:t xml:space=\"preserve\">Die Miete beträgt </w:t></w:r>"
        "<w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>800</w:delText></w:r></w:del>"
        "<w:ins w:id=\"2\" w:author=\"A\"><w:r><w:t>850</w:t></w:r></w:ins>"
        "<w:r><w:t xml:space=\"preserve\"> Euro.</w:t></w:r>"
        "<w:moveFrom w:id=\"3\" w:author=\"A\"><w:r><w:t>Alter Satz.</w:t></w:r></w:moveFrom>"
        "<w:r><w:delText/></w:r></w:p>");

    // The paragraph that holds just the end mark still closes, hence the blank line. "Alter Satz."
    // sits in an ordinary w:t and can be recognised as gone only by the w:moveFrom around it. The
    // last run holds a self-closed w:delText, which has no closing tag to search for.
    EXPECT_EQ(DocumentReader::read(OfficeFiles::docx(body), file(QStringLiteral("Vertrag.docx"))),
              textResult(QStringLiteral("Einleitung\t3\n\nDie Miete beträgt 850 Euro.")));
}

// An OpenDocument file keeps its deleted changes in a block of their own.
TEST(DocumentReader, DeletedChangesOfAnOpenDocumentTextAreNotRead) {
    // The struck paragraph is a normal text:p and would read like any other if the
    // text:tracked-changes block were not dropped whole, author included. The text:change mark
    // inside the sentence must vanish without adding a space or a line.
    const QString body = QStringLiteral(
        "<text:tracked-changes><text:changed-region text:id=\"ct1\"><text:deletion>"
        "<office:change-info><dc:creator>A</dc:creator></office:change-info>"
        "<text:p>Gestrichener Absatz</text:p></text:deletion></text:changed-region></text:tracked-changes>"
        "<text:p>Bleibt<text:change text:change-id=\"ct1\"/> stehen</text:p>");

    EXPECT_EQ(DocumentReader::read(OfficeFiles::odt(body), file(QStringLiteral("liste.odt"))),
              textResult(QStringLiteral("Bleibt stehen")));
}

// Headings end with </text:h> and paragraphs with </text:p>, and both have to end a line, or
// "Einkaufsliste" would run into "Äpfel".
TEST(DocumentReader, ReadsAnOpenDocumentTextWithHeadingsAndTabs) {
    const QString body = QStringLiteral(
        "<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">Einkaufsliste</text:h>"
        "<text:p text:style-name=\"P1\">Äpfel<text:tab/>3 kg</text:p>"
        "<text:p text:style-name=\"P1\"><text:tab/>Birnen<text:s text:c=\"2\"/>&apos;reif&apos;</text:p>"
        "<text:p text:style-name=\"P1\"/>");

    // A tab between words is kept, but the one that opens the third line is trimmed away. The
    // text:s element yields no space, so "Birnen" and the quoted word touch, and the self-closed
    // last paragraph adds no line.
    EXPECT_EQ(DocumentReader::read(OfficeFiles::odt(body), file(QStringLiteral("liste.odt"))),
              textResult(QStringLiteral("Einkaufsliste\nÄpfel\t3 kg\nBirnen'reif'")));
}

// Two nullopts would be equal as well; that a .docx name with this body really gives text is
// settled by ReadsTheBodyOfAWordDocument.
TEST(DocumentReader, ExtensionsInCapitalsAreReadLikeLowerCaseOnes) {
    EXPECT_EQ(DocumentReader::read(OfficeFiles::docx(letterBody), file(QStringLiteral("BRIEF.DOCX"))),
              DocumentReader::read(OfficeFiles::docx(letterBody), file(QStringLiteral("brief.docx"))));
    // The list holds lower-case names, so a caller has to lower an extension before looking it up.
    // The folder format rtfd is listed too, although it is not a single file.
    EXPECT_TRUE(DocumentReader::extensions().contains(QStringLiteral("rtfd")));
    EXPECT_FALSE(DocumentReader::extensions().contains(QStringLiteral("DOCX")));
}

// A caller can tell "the document is blank" from "this could not be read". The nullopt cases are
// an archive lacking its main part, bytes that are no archive, and an extension the reader does
// not take.
TEST(DocumentReader, AnEmptyBodyIsEmptyTextButAMissingBodyIsNoResult) {
    EXPECT_EQ(DocumentReader::read(OfficeFiles::docx(QStringLiteral("<w:p/>")), file(QStringLiteral("leer.docx"))),
              textResult(QString()));

    // A valid archive with a Word part in it, but not word/document.xml, so there is no body to
    // call empty.
    const QByteArray withoutBody = ZipBuilder().add(QStringLiteral("word/styles.xml"), "<w:styles/>").build();
    EXPECT_EQ(DocumentReader::read(withoutBody, file(QStringLiteral("kaputt.docx"))), std::nullopt);
    EXPECT_EQ(DocumentReader::read("not a zip", file(QStringLiteral("kaputt.odt"))), std::nullopt);
    // The same bytes read well as .docx. Under .txt they give nothing, because read goes by the
    // name and does not look for a better format in the content.
    EXPECT_EQ(DocumentReader::read(OfficeFiles::docx(letterBody), file(QStringLiteral("brief.txt"))), std::nullopt);
}

// Bytes without a name (standard input) are named by what the archive holds, not as "zip".
TEST(DocumentReader, AnArchiveIsNamedByTheDocumentItHolds) {
    // The method is the ZIP compression method: 0 is stored, 8 is deflated. With first set to
    // false the mimetype entry comes after content.xml; styles.xml closes the archive either way.
    // The braced entry is used because it can carry the method.
    const auto withMimetype = [](const QByteArray& type, int method, bool first) {
        ZipBuilder zip;
        if (!first)
            zip.add(QStringLiteral("content.xml"), "<office:document-content/>");
        zip.add({QStringLiteral("mimetype"), type, method});
        return zip.add(QStringLiteral("styles.xml"), "<office:document-styles/>").build();
    };
    struct Case {
        const char* what;
        QByteArray data;
        std::optional<QString> extension;
    };
    // Two kinds of evidence are tried out: the mimetype entry for OpenDocument, and the path of
    // the main part for Word and Excel. OpenDocument packages normally store mimetype first and
    // uncompressed, but a repacked one must be recognised too. The Word path counts only at the
    // root of the archive, and a mimetype of another format, here EPUB, names nothing.
    const Case cases[] = {
        {"a Word document", OfficeFiles::docx(letterBody), QStringLiteral("docx")},
        {"an OpenDocument text", OfficeFiles::odt(QStringLiteral("<text:p>Hallo</text:p>")), QStringLiteral("odt")},
        {"its mimetype deflated and last", withMimetype("application/vnd.oasis.opendocument.text", 8, false),
         QStringLiteral("odt")},
        {"an OpenDocument spreadsheet", withMimetype("application/vnd.oasis.opendocument.spreadsheet", 0, true),
         QStringLiteral("ods")},
        {"an Excel workbook", ZipBuilder().add(QStringLiteral("xl/workbook.xml"), "<workbook/>").build(),
         QStringLiteral("xlsx")},
        {"a Word part in a subfolder", ZipBuilder().add(QStringLiteral("old/word/document.xml"), "<w:document/>").build(),
         std::nullopt},
        {"another mimetype", withMimetype("application/epub+zip", 0, true), std::nullopt},
        {"a plain archive", ZipBuilder().add(QStringLiteral("notes.txt"), "Hallo").build(), std::nullopt},
        {"no archive", "%PDF-1.4\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentReader::packagedExtension(c.data), c.extension) << c.what;
}

// The paragraph end and the tab element are arguments, which keeps the stripping independent of
// the Word or OpenDocument vocabulary; the short tags p and t are enough to test it.
TEST(DocumentReader, XmlTextStripsTagsAndDecodesOnlyTheSixEntities) {
    struct Case {
        const char* xml;
        QString text;
    };
    // Entities are decoded in a single pass: "&amp;lt;" becomes "&lt;" and must not go on to
    // become "<". Unlisted ones such as "&#246;" stay as written. Three paragraph ends in a row
    // shrink to two line breaks, and trimming covers tabs as well as the no-break and ideographic
    // spaces.
    const Case cases[] = {
        {"<p>a &amp;lt; b</p>", QStringLiteral("a &lt; b")},
        {"<p>&#246; &#39; &quot;x&quot; &nbsp;</p>", QStringLiteral("&#246; ' \"x\" &nbsp;")},
        {"<p>eins</p><p></p><p></p><p>zwei</p>", QStringLiteral("eins\n\nzwei")},
        {"<p><t/>mitte<t/>ende<t/></p>", QStringLiteral("mitte\tende")},
        {"<p>  \u00A0 eingerückt \u3000</p>", QStringLiteral("eingerückt")},
        {"<?xml version=\"1.0\"?>\n<p a=\"1\">x</p>", QStringLiteral("x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentReader::xmlText(QByteArray(c.xml), QStringLiteral("</p>"), QStringLiteral("<t/>")), c.text)
            << c.xml;
}

TEST(DocumentReader, ReadsRichTextFiles) {
    QFile rtf(TestEnvironment::fixturePath(QStringLiteral("documents/brief.rtf")));
    // Without this stop a fixture that cannot be opened would go on as empty bytes and fail later
    // with a misleading message.
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const std::optional<DocumentReader::Result> result = DocumentReader::read(rtf.readAll(), file(QStringLiteral("brief.rtf")));

    // Has to be an ASSERT: dereferencing an empty optional is undefined, and std::get throws when
    // the variant holds a Preview.
    ASSERT_TRUE(result && std::holds_alternative<QString>(*result));
    EXPECT_TRUE(std::get<QString>(*result).startsWith(QStringLiteral("Grüße aus Köln\nStraße \u2013 Preis: 12 \u20AC")));
    // Bytes that are no rich text give no result instead of being passed through as plain text.
    EXPECT_EQ(DocumentReader::read("no rich text", file(QStringLiteral("x.rtf"))), std::nullopt);
}

TEST(DocumentReader, ReadsTheTextOfAnRtfdPackage) {
    const ScratchFolder folder;
    QDir().mkpath(folder.path(QStringLiteral("Notiz.rtfd")));
    folder.write(QStringLiteral("Notiz.rtfd/TXT.rtf"), "{\\rtf1\\ansi Gr\\'fc\\'dfe}");

    EXPECT_EQ(DocumentReader::read({}, QUrl::fromLocalFile(folder.path(QStringLiteral("Notiz.rtfd")))),
              textResult(QStringLiteral("Grüße")));
}

// No text is taken from these archives. Preview lists the image first and the PDF second; a full
// preview.jpg wins over the thumbnail, which steps in when it is alone. An absent PDF is an empty
// byte array, while an archive with neither gives nullopt, not an empty Preview.
TEST(DocumentReader, APagesArchiveGivesItsPreviewFiles) {
    struct Case {
        const char* what;
        QList<ZipBuilder::Entry> entries;
        std::optional<DocumentReader::Result> result;
    };
    using Preview = DocumentReader::Preview;
    const Case cases[] = {
        {"pdf and image",
         {{QStringLiteral("Index/Document.iwa"), "x"},
          {QStringLiteral("QuickLook/Preview.pdf"), "%PDF"},
          {QStringLiteral("preview.jpg"), "JPEG"},
          {QStringLiteral("QuickLook/Thumbnail.jpg"), "THUMB"}},
         Preview{QByteArray("JPEG"), QByteArray("%PDF")}},
        {"thumbnail only", {{QStringLiteral("QuickLook/Thumbnail.jpg"), "THUMB"}}, Preview{QByteArray("THUMB"), {}}},
        {"neither", {{QStringLiteral("Index/Document.iwa"), "x"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        ZipBuilder builder;
        for (const ZipBuilder::Entry& entry : c.entries)
            builder.add(entry);
        EXPECT_EQ(DocumentReader::read(builder.build(), file(QStringLiteral("Bericht.pages"))), c.result) << c.what;
    }
}

// The same choice as for the archive, but the files lie in a folder and read gets empty bytes.
// There is no preview.jpg here, so the thumbnail becomes the image.
TEST(DocumentReader, APagesPackageFolderGivesThePreviewFilesInside) {
    const ScratchFolder folder;
    QDir().mkpath(folder.path(QStringLiteral("Bericht.pages/QuickLook")));
    folder.write(QStringLiteral("Bericht.pages/QuickLook/Preview.pdf"), "%PDF");
    folder.write(QStringLiteral("Bericht.pages/QuickLook/Thumbnail.jpg"), "THUMB");

    EXPECT_EQ(DocumentReader::read({}, QUrl::fromLocalFile(folder.path(QStringLiteral("Bericht.pages")))),
              std::optional<DocumentReader::Result>(DocumentReader::Preview{QByteArray("THUMB"), QByteArray("%PDF")}));
}

// Took minutes with a tag pattern: every unclosed "<" searched to the end of the text.
TEST(DocumentReader, UnclosedTagsOfAHostileDocumentStayTextAndEndTheWork) {
    // The XML ends in the junk: no later '>' closes any of it.
    const QString junk = QStringLiteral("<a").repeated(8000);
    // 8000 openers make 16000 characters. Searching from each one to the end would add up to about
    // 64 million steps, and more if a pattern backtracks. The body element is not closed either,
    // so the text has to run to the end of the part.
    const QByteArray docx = ZipBuilder()
                                .add(QStringLiteral("word/document.xml"),
                                     (QStringLiteral("<w:body><w:p><w:r><w:t>Vorwort</w:t></w:r></w:p><w:p>") + junk).toUtf8())
                                .build();
    // The same junk without any element around the paragraphs, so the OpenDocument path is
    // measured on its own.
    const QByteArray odt =
        ZipBuilder()
            .add(QStringLiteral("content.xml"), (QStringLiteral("<text:p>Vorwort</text:p><text:p>") + junk).toUtf8())
            .build();

    // The tags before the junk are still stripped and the closed paragraph still ends its line,
    // while the junk survives character by character. No time limit is asserted; a slow search
    // shows as a test that hardly ends.
    EXPECT_EQ(DocumentReader::read(docx, file(QStringLiteral("boese.docx"))), textResult(QStringLiteral("Vorwort\n") + junk));
    EXPECT_EQ(DocumentReader::read(odt, file(QStringLiteral("boese.odt"))), textResult(QStringLiteral("Vorwort\n") + junk));
}

// A text box is read once, on a line of its own, without the numbers that place it; text
// formatted as hidden is not read; a footnote or a comment stands on lines of its own,
// without who wrote it when, never glued into the sentence around it.
TEST(DocumentReader, TextBoxesHiddenTextNotesAndCommentsReadAsShown) {
    // Word stores a text box twice, as a drawing in mc:Choice and again in mc:Fallback, and
    // reading both would double it. The values center, 635 and 0 are element text, so stripping
    // tags alone would leave them. A plain w:vanish hides its run, one with the value 0 does not,
    // and w:specVanish leaves "da" readable.
    const QString word = QStringLiteral(
        "<w:p><w:r><w:t>Vorher.</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>"
        "<wp:anchor><wp:positionH relativeFrom=\"column\"><wp:align>center</wp:align></wp:positionH>"
        "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>635</wp:posOffset></wp:positionV>"
        "<wp14:sizeRelH relativeFrom=\"margin\"><wp14:pctWidth>0</wp14:pctWidth></wp14:sizeRelH>"
        "<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>Im Kasten</w:t></w:r></w:p>"
        "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
        "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>Im Kasten</w:t></w:r></w:p>"
        "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>"
        "<w:p><w:r><w:t xml:space=\"preserve\">Sichtbar </w:t></w:r><w:r><w:rPr><w:b/><w:vanish/></w:rPr>"
        "<w:t>GEHEIM</w:t></w:r><w:r><w:rPr><w:vanish w:val=\"0\"/></w:rPr><w:t xml:space=\"preserve\">und </w:t></w:r>"
        "<w:r><w:rPr><w:specVanish/></w:rPr><w:t>da</w:t></w:r></w:p>");
    // Two paragraphs end one after the other, the one in the box and the one that carries it,
    // hence the blank line before "Sichtbar".
    EXPECT_EQ(DocumentReader::read(OfficeFiles::docx(word), file(QStringLiteral("Kasten.docx"))),
              textResult(QStringLiteral("Vorher.\nIm Kasten\n\nSichtbar und da")));

    // Note and annotation both sit in the middle of one paragraph. The citation number, the
    // creator and the time stamp must go, while the text:p inside each has to stay.
    const QString open = QStringLiteral(
        "<text:p>Die Miete ist 850 Euro.<text:note text:id=\"ftn1\" text:note-class=\"footnote\">"
        "<text:note-citation>1</text:note-citation><text:note-body><text:p>Ab Januar.</text:p></text:note-body>"
        "</text:note> Danach<office:annotation office:name=\"a1\"><dc:creator>Bob</dc:creator>"
        "<dc:date>2026-01-06T09:00:00</dc:date><text:p>Bitte prüfen</text:p></office:annotation> mehr."
        "<office:annotation-end office:name=\"a1\"/></text:p>");
    // The sentence resumes on a new line after each insertion, and the space before "Danach" and
    // "mehr." is trimmed as the start of a line.
    EXPECT_EQ(DocumentReader::read(OfficeFiles::odt(open), file(QStringLiteral("Miete.odt"))),
              textResult(QStringLiteral("Die Miete ist 850 Euro.\nAb Januar.\nDanach\nBitte prüfen\nmehr.")));
}
