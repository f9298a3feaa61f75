/*
 * Turns a message into a page address, and an address into text. webAddress() takes the first web
 * link that belongs to the request itself, and readSite() reads that page, adding subpages when a
 * site root yields little text. A single deadline runs through the whole reading: pageWithin()
 * gives each request only the time still left, so a slow start page leaves less for the subpages.
 * Failures travel as empty strings and become an empty optional only at the end.
 */
#include "engine/WebPageReading.h"

#include "engine/RequestReading.h"
#include "platform/text/Graphemes.h"
#include "platform/text/LinkDetector.h"
#include "platform/text/TextFold.h"

#include <QDeadlineTimer>

using namespace Qt::Literals::StringLiterals;

namespace WebPageReading {

namespace {

// Compared with ">", so 1500 graphemes are the first count that makes the subpages unnecessary.
constexpr qsizetype enoughStartPageText = 1499;
constexpr qsizetype shortestSubpageText = 201;
constexpr qsizetype enoughCollectedText = 6000;
constexpr qsizetype comparedPrefix = 80;

// The order decides which subpages get the time budget first. The list is static, so the loop in
// readSite() can hold references into it across its suspensions.
const QStringList& subpages() {
    static const QStringList names{
        u"about"_s, u"ueber-uns"_s, u"uber-oss"_s, u"leistungen"_s, u"services"_s,
        u"tjanster"_s, u"kontakt"_s, u"contact"_s, u"impressum"_s,
    };
    return names;
}

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme();
    return (scheme == u"http"_s || scheme == u"https"_s) && url.host(QUrl::FullyEncoded).contains(u'.');
}

QUrl subpage(QUrl site, const QString& name) {
    site.setPath(u"/"_s + name);
    return site;
}

std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A link in pasted or quoted text is no page the user asks for, unless it is all that text
// holds: "Summarize this: https://example.com" hands over the page.
bool isAsked(const QString& text, const RequestReading::Reading& reading, const DetectedLink& link) {
    // Spans and links are both offsets into the same text, so the reading must come from exactly
    // this string. A link that starts in a span but runs past its end counts as quoted.
    for (const RequestReading::Span& span : reading.material) {
        if (link.start < span.start || link.start >= span.start + span.length)
            continue;
        if (link.start + link.length > span.start + span.length)
            return false;
        const QString around = text.mid(span.start, span.length).remove(link.start - span.start, link.length);
        return TextFold::trimmed(around, u" \t\r\n\"'„“”»«‚‘’<>()[].,:;!?"_s).isEmpty();
    }
    return true;
}

// A failed request counts as an empty page.
QCoro::Task<QString> pageWithin(QUrl url, AddressPolicy policy, QDeadlineTimer deadline) {
    const std::chrono::milliseconds left(std::max<qint64>(0, deadline.remainingTime()));
    co_return (co_await PageReader::pageText(url, policy, left)).value_or(QString());
}

}

// Only a link of the request: one inside pasted or quoted text is skipped, unless that text is
// nothing but the link.
std::optional<QUrl> webAddress(const QString& text) {
    const RequestReading::Reading reading = RequestReading::read(text);
    for (const DetectedLink& link : LinkDetector::links(text)) {
        if (!isWebLink(link.url) || !isAsked(text, reading, link))
            continue;
        QUrl secure = link.url;
        secure.setScheme(u"https"_s);
        return secure.isValid() ? secure : link.url;
    }
    return std::nullopt;
}

// The address and policy are taken by value, so they live in the coroutine's frame and stay valid
// after each co_await.
QCoro::Task<std::optional<QString>> readSite(QUrl url, AddressPolicy policy, std::chrono::milliseconds budget) {
    const QDeadlineTimer deadline(budget, Qt::PreciseTimer);
    QString collected = co_await pageWithin(url, policy, deadline);
    // A root has the path "" or "/", at most one character; "/menu" names a particular page, so
    // its text is returned however short it is.
    if (Graphemes::count(collected) > enoughStartPageText || url.path(QUrl::FullyEncoded).size() > 1)
        co_return unlessEmpty(collected);
    for (const QString& name : subpages()) {
        if (deadline.hasExpired())
            break;
        const QString text = co_await pageWithin(subpage(url, name), policy, deadline);
        // A site may answer unknown paths with a page already read; text whose first 80 graphemes
        // are already collected is therefore dropped.
        if (Graphemes::count(text) >= shortestSubpageText && !collected.contains(Graphemes::prefix(text, comparedPrefix)))
            collected += u"\n\n["_s + name + u"]\n"_s + text;
        // Checked after appending, so the result may exceed the limit: 5900 graphemes plus a page
        // of 3000 are returned whole.
        if (Graphemes::count(collected) > enoughCollectedText)
            break;
    }
    co_return unlessEmpty(collected);
}

}
