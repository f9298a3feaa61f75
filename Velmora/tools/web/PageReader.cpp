/*
 * Fetches a web page and reduces it to its lines of prose. pageText makes the request, tells
 * failed requests from unusable pages, and hands the decoded HTML to readableText on a worker.
 * readableText is a chain whose order matters: unwanted elements go first, block ends become line
 * breaks, clean strips tags and decodes entities, and proseLines filters what is left by length.
 */
#include "tools/web/PageReader.h"

#include "platform/net/HttpClient.h"
#include "platform/process/Workers.h"
#include "platform/text/Graphemes.h"
#include "platform/text/MarkupText.h"
#include "platform/text/Regex.h"
#include "platform/text/Spaces.h"
#include "platform/text/TextFold.h"

#include <QCoroFuture>
#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace PageReader {

namespace {

// Both bounds are inclusive and count graphemes of the trimmed line: 40 is dropped, 41 and 1999
// are kept, 2000 is dropped.
constexpr qsizetype shortestLine = 41;
constexpr qsizetype longestLine = 1999;

// The ampersand comes last, so an escaped entity ("&amp;lt;") stays as written.
const std::array<std::pair<QString, QString>, 14>& entities() {
    static const std::array<std::pair<QString, QString>, 14> table{{
        {u"&quot;"_s, u"\""_s},
        {u"&#x27;"_s, u"'"_s},
        {u"&#39;"_s, u"'"_s},
        {u"&lt;"_s, u"<"_s},
        {u"&gt;"_s, u">"_s},
        {u"&nbsp;"_s, u" "_s},
        {u"&auml;"_s, u"ä"_s},
        {u"&ouml;"_s, u"ö"_s},
        {u"&uuml;"_s, u"ü"_s},
        {u"&Auml;"_s, u"Ä"_s},
        {u"&Ouml;"_s, u"Ö"_s},
        {u"&Uuml;"_s, u"Ü"_s},
        {u"&szlig;"_s, u"ß"_s},
        {u"&amp;"_s, u"&"_s},
    }};
    return table;
}

QString proseLines(const QString& text) {
    QStringList kept;
    for (const QString& piece : text.split(u'\n')) {
        const QString line = Spaces::trimmed(piece);
        const qsizetype length = Graphemes::count(line);
        if (length >= shortestLine && length <= longestLine)
            kept.append(line);
    }
    return kept.join(u'\n');
}

// A packed stream its server did not declare, or other bytes no page holds, would reach the
// model as a jumble of replacement characters.
bool isBinary(const QByteArray& body) {
    static const QByteArray gzipMagic("\x1f\x8b");
    // Only the first 1024 bytes are searched for a zero byte, so the check costs no more for a
    // large body.
    constexpr qsizetype sniffedBytes = 1024;
    return body.startsWith(gzipMagic) || body.left(sniffedBytes).contains('\0');
}

}

QString withoutDroppedElements(const QString& html) {
    static const QStringList dropped{u"script"_s, u"style"_s, u"noscript"_s, u"svg"_s,
                                     u"nav"_s,    u"footer"_s, u"header"_s};
    QString text = html;
    for (const QString& name : dropped)
        text = MarkupText::withoutElement(text, name, u" ");
    return text;
}

QString clean(const QString& html, bool keepNewlines) {
    static const Regex spacesAndTabs(u"[ \\t]+"_s);
    static const Regex anyWhiteSpace(u"\\s+"_s);
    QString text = MarkupText::withoutTags(html);
    // Entities are decoded after the tags are gone, so an escaped angle bracket becomes visible
    // text and cannot open a tag that would be stripped. White space is collapsed later still, so
    // the space from a decoded "&nbsp;" merges with its neighbours.
    for (const auto& [entity, character] : entities())
        text.replace(entity, character);
    text = (keepNewlines ? spacesAndTabs : anyWhiteSpace).replaceAll(text, u" "_s);
    return TextFold::trimmedWhitespace(text);
}

QString readableText(const QString& html) {
    static const Regex blockEnd(u"</(p|div|li|h[1-6]|tr|br)>|<br ?/?>"_s, Regex::CaseInsensitive);
    // Block ends must become line breaks before clean runs, since clean removes the tags that mark
    // them. Passing true to clean keeps those breaks for proseLines to split at.
    const QString lines = blockEnd.replaceAll(withoutDroppedElements(html), u"\n"_s);
    return proseLines(clean(lines, true));
}

QCoro::Task<std::optional<QString>> pageText(QUrl url, AddressPolicy policy, std::chrono::milliseconds timeLimit) {
    HttpRequest request{.url = url, .timeout = timeLimit, .maxBytes = maxBodyBytes, .policy = policy};
    request.headers.append({QByteArrayLiteral("User-Agent"), browserUserAgent});
    const HttpResponse response = co_await HttpClient::shared().get(request);
    // In these two cases the server did answer, so the result is empty text; the remaining errors
    // give none below.
    if (response.error == HttpErrorKind::httpStatus || response.error == HttpErrorKind::tooLarge)
        co_return QString();
    if (!response.ok())
        co_return std::nullopt;
    if (response.status != 200 || isBinary(response.body))
        co_return QString();
    const QString html = QString::fromUtf8(response.body);
    co_return co_await Workers::run(readableText, html);
}

}
