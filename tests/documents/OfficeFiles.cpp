/*
 * Builds small docx and odt packages in memory from a caller's body XML. Each function puts the
 * body between a fixed head and tail, encodes the result as UTF-8 and zips it with companion
 * entries. The body goes in unescaped, so it must be well-formed XML.
 */
#include "OfficeFiles.h"

#include "ZipBuilder.h"

namespace OfficeFiles {

QByteArray docx(const QString& body) {
    // Only the prefixes w and r are declared here, so a body using another must declare it itself.
    // The section properties follow the body because WordprocessingML wants them last in w:body.
    const QString document =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>") +
        body + QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>");
    return ZipBuilder()
        .add(QStringLiteral("[Content_Types].xml"),
             "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>")
        .add(QStringLiteral("_rels/.rels"), "<?xml version=\"1.0\"?><Relationships/>")
        .add(QStringLiteral("word/document.xml"), document.toUtf8())
        .add(QStringLiteral("word/styles.xml"), "<?xml version=\"1.0\"?><w:styles/>")
        .build();
}

QByteArray odt(const QString& body) {
    // The sequence declaration gives readers an element without text ahead of the first paragraph
    // of the body.
    const QString content =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
                       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
                       "<office:body><office:text><text:sequence-decls><text:sequence-decl "
                       "text:display-outline-level=\"0\" text:name=\"Table\"/></text:sequence-decls>") +
        body + QStringLiteral("</office:text></office:body></office:document-content>");
    // OpenDocument wants mimetype as the first entry of the zip, so that the type can be told from
    // the leading bytes; keep it ahead of the others.
    return ZipBuilder()
        .add({QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", 0})
        .add(QStringLiteral("content.xml"), content.toUtf8())
        .add(QStringLiteral("styles.xml"), "<?xml version=\"1.0\"?><office:document-styles/>")
        .add(QStringLiteral("META-INF/manifest.xml"), "<?xml version=\"1.0\"?><manifest:manifest/>")
        .build();
}

}
