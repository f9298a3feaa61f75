#include "documents/DocumentReader.h"

#include "platform/text/Spaces.h"
#include "documents/ZipReader.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/Word97Text.h"
#include "platform/store/AtomicFile.h"
#include "platform/text/MarkupText.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace {
// A package folder's files are read whole, like an attached file.
constexpr qint64 maxPackageFileSize = qint64(256) * 1024 * 1024;

std::optional<DocumentReader::Result> bodyText(const QByteArray& data, const QString& entry,
                                               const QString& paragraph, const QString& tab) {
    ZipReader zip(data);
    const std::optional<QByteArray> xml = zip.read(entry);
    if (!xml)
        return std::nullopt;
    return DocumentReader::xmlText(*xml, paragraph, tab);
}

std::optional<DocumentReader::Result> asText(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return *text;
}

// An RTFD package keeps its text as TXT.rtf inside the folder.
QByteArray rtfOf(const QByteArray& data, const QUrl& url) {
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isDir())
        return data;
    const FileRead text = AtomicFile::read(QDir(path).filePath(QStringLiteral("TXT.rtf")), maxPackageFileSize);
    return text.status == ReadStatus::read ? text.bytes : QByteArray();
}

std::optional<QByteArray> packageFile(const QString& folder, const QString& name) {
    const FileRead file = AtomicFile::read(QDir(folder).filePath(name), maxPackageFileSize);
    if (file.status != ReadStatus::read)
        return std::nullopt;
    return file.bytes;
}

// Office Open XML packages by the part that holds their body.
const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 3> openXmlParts{{
    {QLatin1StringView("word/document.xml"), QLatin1StringView("docx")},
    {QLatin1StringView("xl/workbook.xml"), QLatin1StringView("xlsx")},
    {QLatin1StringView("ppt/presentation.xml"), QLatin1StringView("pptx")},
}};

// An OpenDocument package names its kind in the entry "mimetype", meant to come first and
// stored, though not every writer keeps to that.
std::optional<QString> openDocumentExtension(ZipReader& zip, const QList<ZipReader::Entry>& entries) {
    const bool named = std::any_of(entries.begin(), entries.end(),
                                   [](const ZipReader::Entry& entry) { return entry.name == QLatin1String("mimetype"); });
    const std::optional<QByteArray> type = named ? zip.read(QStringLiteral("mimetype")) : std::nullopt;
    if (!type || !type->startsWith("application/vnd.oasis.opendocument."))
        return std::nullopt;
    const QString suffix = QMimeDatabase().mimeTypeForName(QString::fromLatin1(type->trimmed())).preferredSuffix();
    return suffix.isEmpty() ? std::nullopt : std::optional<QString>(suffix);
}

QString linesTrimmed(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = Spaces::trimmed(line);
    return lines.join(u'\n');
}

// Where the start tag of `name` begins at or after `from` ("<w:delText>", "<w:delText
// xml:space=…>", "<w:delText/>", never "<w:delTextX"); -1 when nowhere.
qsizetype startTag(const QString& xml, const QString& name, qsizetype from) {
    const QString opening = u'<' + name;
    for (qsizetype at = xml.indexOf(opening, from); at >= 0; at = xml.indexOf(opening, at + 1)) {
        const qsizetype after = at + opening.size();
        if (after >= xml.size())
            return -1;
        const QChar next = xml.at(after);
        if (next == u'>' || next == u'/' || next.isSpace())
            return at;
    }
    return -1;
}

// The text without the elements of `name`, their content included: one pass, as these
// elements do not nest. An element never closed stays, as any unclosed markup does.
QString withoutElements(const QString& xml, const QString& name) {
    const QString closing = QStringLiteral("</") + name + u'>';
    QString kept;
    qsizetype from = 0;
    for (qsizetype at = startTag(xml, name, 0); at >= 0; at = startTag(xml, name, from)) {
        kept.append(QStringView(xml).mid(from, at - from));
        const qsizetype tagEnd = xml.indexOf(u'>', at);
        if (tagEnd < 0)
            return kept.append(QStringView(xml).mid(at));
        if (xml.at(tagEnd - 1) == u'/') {
            from = tagEnd + 1;
            continue;
        }
        const qsizetype end = xml.indexOf(closing, tagEnd);
        if (end < 0)
            return kept.append(QStringView(xml).mid(at));
        from = end + closing.size();
    }
    return kept.append(QStringView(xml).mid(from));
}

// A run's own formatting hides it: <w:vanish/> in its <w:rPr>, not turned off by a value.
bool isVanished(QStringView run) {
    const qsizetype properties = run.indexOf(u"<w:rPr");
    const qsizetype propertiesEnd = run.indexOf(u"</w:rPr>");
    const qsizetype vanish = run.indexOf(u"<w:vanish");
    if (properties < 0 || vanish < properties || vanish > propertiesEnd)
        return false;
    const QStringView tag = run.mid(vanish, run.indexOf(u'>', vanish) - vanish);
    return !tag.contains(u"w:val=\"0\"") && !tag.contains(u"w:val=\"false\"") && !tag.contains(u"w:val=\"off\"");
}

// The text without the runs formatted as hidden. A run that holds other runs (a text box
// drawn in it) stays.
QString withoutVanishedRuns(const QString& xml) {
    static const QString run = QStringLiteral("w:r");
    static const QString closing = QStringLiteral("</w:r>");
    QString kept;
    qsizetype from = 0;
    for (qsizetype at = startTag(xml, run, 0); at >= 0; at = startTag(xml, run, at + 1)) {
        const qsizetype end = xml.indexOf(closing, at);
        if (end < 0)
            break;
        const qsizetype inner = startTag(xml, run, at + 1);
        if ((inner < 0 || inner > end) && isVanished(QStringView(xml).mid(at, end - at))) {
            kept.append(QStringView(xml).mid(from, at - from));
            from = end + closing.size();
            at = end;
        }
    }
    return kept.append(QStringView(xml).mid(from));
}

// What a word processor shows is not all its file holds: the codes of fields (a table of
// contents, page references), the text that tracked changes deleted or moved away, text
// formatted as hidden, the copy of a text box kept for older programs and the numbers that
// place a drawing, and who wrote a comment and when.
QString withoutHiddenText(QString xml) {
    static const QStringList hidden{QStringLiteral("w:instrText"), QStringLiteral("w:delInstrText"),
                                    QStringLiteral("w:delText"), QStringLiteral("w:moveFrom"),
                                    QStringLiteral("mc:Fallback"), QStringLiteral("wp:positionH"),
                                    QStringLiteral("wp:positionV"), QStringLiteral("wp14:sizeRelH"),
                                    QStringLiteral("wp14:sizeRelV"), QStringLiteral("text:tracked-changes"),
                                    QStringLiteral("dc:creator"), QStringLiteral("dc:date"),
                                    QStringLiteral("text:note-citation")};
    for (const QString& name : hidden) {
        if (xml.contains(u'<' + name))
            xml = withoutElements(xml, name);
    }
    if (xml.contains(QStringLiteral("<w:vanish")))
        xml = withoutVanishedRuns(xml);
    return xml;
}

QString entitiesDecoded(QString text) {
    static const std::array<std::pair<QString, QString>, 6> entities{{
        {QStringLiteral("&lt;"), QStringLiteral("<")},
        {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")},
        {QStringLiteral("&apos;"), QStringLiteral("'")},
        {QStringLiteral("&#39;"), QStringLiteral("'")},
        {QStringLiteral("&amp;"), QStringLiteral("&")},
    }};
    for (const auto& [entity, character] : entities)
        text.replace(entity, character);
    return text;
}
}

namespace DocumentReader {

const QSet<QString>& extensions() {
    static const QSet<QString> set{QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("odt"),
                                   QStringLiteral("rtf"), QStringLiteral("rtfd"), QStringLiteral("pages")};
    return set;
}

std::optional<QString> packagedExtension(const QByteArray& data) {
    // A mimetype entry is a line of text: more is no OpenDocument's.
    ZipReader zip(data, ZipReader::Limits{.maxEntrySize = 256, .maxTotalInflated = 256});
    const QList<ZipReader::Entry> entries = zip.entries();
    for (const auto& [part, extension] : openXmlParts) {
        if (std::any_of(entries.begin(), entries.end(), [&](const ZipReader::Entry& entry) { return entry.name == part; }))
            return QString(extension);
    }
    return openDocumentExtension(zip, entries);
}

std::optional<QString> contentExtension(const QByteArray& data) {
    // Word 97–2003 documents are compound files, which are known by their first bytes alone.
    static const QByteArray compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (data.startsWith(compoundFile))
        return QStringLiteral("doc");
    return packagedExtension(data);
}

std::optional<Result> read(const QByteArray& data, const QUrl& url) {
    const QString ext = QFileInfo(url.path()).suffix().toLower();
    // A text box, a comment and a footnote begin lines of their own, apart from the sentence
    // they stand in.
    if (ext == QLatin1String("docx"))
        return bodyText(data, QStringLiteral("word/document.xml"), QStringLiteral("</w:p>|<w:txbxContent>"),
                        QStringLiteral("<w:tab/>"));
    if (ext == QLatin1String("odt"))
        return bodyText(data, QStringLiteral("content.xml"),
                        QStringLiteral("</text:p>|</text:h>|<office:annotation(?:\\s[^>]*)?>|<text:note-body>"),
                        QStringLiteral("<text:tab/>"));
    if (ext == QLatin1String("rtf") || ext == QLatin1String("rtfd"))
        return asText(RtfReader::plainText(rtfOf(data, url)));
    if (ext == QLatin1String("doc"))
        return asText(Word97Text::plainText(data));
    if (ext == QLatin1String("pages"))
        return pagesPreview(data, url);
    return std::nullopt;
}

QString xmlText(const QByteArray& xml, const QString& paragraph, const QString& tab) {
    static const Regex blankLines(QStringLiteral("\n{3,}"));
    QString text = withoutHiddenText(QString::fromUtf8(xml));
    text.replace(tab, QStringLiteral("\t"));
    text = Regex(paragraph).replaceAll(text, QStringLiteral("\n"));
    text = MarkupText::withoutTags(text);
    text = linesTrimmed(entitiesDecoded(text));
    text = blankLines.replaceAll(text, QStringLiteral("\n\n"));
    return TextFold::trimmedWhitespace(text);
}

std::optional<Result> pagesPreview(const QByteArray& data, const QUrl& url) {
    Preview preview;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir()) {
        preview.pdf = packageFile(path, QStringLiteral("QuickLook/Preview.pdf"));
        preview.imageData = packageFile(path, QStringLiteral("preview.jpg"));
        if (!preview.imageData)
            preview.imageData = packageFile(path, QStringLiteral("QuickLook/Thumbnail.jpg"));
    } else {
        ZipReader zip(data);
        preview.pdf = zip.read(QStringLiteral("QuickLook/Preview.pdf"));
        preview.imageData = zip.read(QStringLiteral("preview.jpg"));
        if (!preview.imageData)
            preview.imageData = zip.read(QStringLiteral("QuickLook/Thumbnail.jpg"));
    }
    if (!preview.pdf && !preview.imageData)
        return std::nullopt;
    return preview;
}

}
