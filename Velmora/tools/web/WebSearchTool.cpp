/*
 * Turns one query into German text for the model: a numbered hit list and, where a page allows it,
 * an excerpt. call() unpacks the arguments for run(), which awaits search(), formats the hits and
 * then tries the first hit pages in order until one is long enough. search() downloads the results
 * page and leaves the reading to parse(), which matches regular expressions against the raw HTML.
 * A failed search travels as a string inside Results, so run() can both log it and answer with it.
 */
#include "tools/web/WebSearchTool.h"

#include "platform/lm/ToolSchema.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlQuery.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/Spaces.h"
#include "tools/web/PageReader.h"
#include "tools/web/TopicPassages.h"

#include <QUrlQuery>
#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::chrono::milliseconds searchTimeout{15000};
constexpr qsizetype shownHits = 4;
constexpr qsizetype readHits = 2;
constexpr qsizetype snippetLength = 160;
// Tested with `<`, so a page of 200 characters is passed over and one of 201 is used.
constexpr qsizetype shortestPage = 201;
constexpr qsizetype plainExcerptLength = 500;

// An absolute http(s) address with a host: anything else (a relative link, "javascript:")
// is neither shown to the model nor fetched.
bool isWebAddress(const QString& address) {
    const QUrl url(address);
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) && !url.host().isEmpty();
}

// The target of a result link: the engine's redirect ("//<domain>/l/?uddg=…") unwrapped.
// None for an ad and for a link that is no web address.
std::optional<QString> hitAddress(QString href, const QString& searchDomain) {
    // The href is raw HTML, where "&" is written as an entity. Left as it is, "?a=1&amp;uddg=x"
    // would be split into the keys "a" and "amp;uddg", and the target would not be found.
    QString address = href.replace(u"&amp;"_s, u"&"_s);
    if (address.startsWith(u"//"_s))
        address.prepend(u"https:"_s);
    // FullyDecoded turns "%3A%2F%2F" back into "://", so the target can be parsed as an address of
    // its own. A link without this item gives an empty string and is kept unchanged.
    const QString target = QUrlQuery(QUrl(address)).queryItemValue(u"uddg"_s, QUrl::FullyDecoded);
    if (!target.isEmpty())
        address = target;
    // Runs after the unwrapping, so it catches a direct ad link as well as one hidden inside a
    // redirect.
    if (address.contains(searchDomain + u"/y.js"_s) || !isWebAddress(address))
        return std::nullopt;
    return address;
}

// The snippet of the result block that runs from `from` up to `to`; empty when it has none.
QString snippetIn(const std::vector<RegexMatch>& snippets, qsizetype from, qsizetype to) {
    // The offsets of links and snippets are compared with each other, so both must come from the
    // same HTML string.
    const auto inBlock = std::find_if(snippets.begin(), snippets.end(), [&](const RegexMatch& match) {
        return match.start >= from && match.start < to;
    });
    return inBlock == snippets.end() ? QString() : PageReader::clean(inBlock->group(1), false);
}

// Numbers the hits from 1 and stops after `shownHits`: of seven hits the model sees "1." to "4.".
// A hit without a snippet still gets its title and source.
QString hitLines(const QList<WebSearchTool::Hit>& hits) {
    QString text;
    for (qsizetype i = 0; i < std::min(shownHits, hits.size()); ++i) {
        const WebSearchTool::Hit& hit = hits[i];
        text += QString::number(i + 1) + u". "_s + hit.title + u": "_s + Graphemes::prefix(hit.snippet, snippetLength) +
                u"\n   Quelle: "_s + hit.url + u"\n"_s;
    }
    return text;
}

// A topic made of spaces counts as none. A topic that matches no passage falls back to the start
// of the page, so a page with text yields an excerpt either way.
QString excerptOf(const QString& page, const QString& topic) {
    const QString trimmedTopic = Spaces::trimmed(topic);
    const QStringList passages =
        trimmedTopic.isEmpty() ? QStringList() : TopicPassages::passages(page, trimmedTopic);
    return passages.isEmpty() ? Graphemes::prefix(page, plainExcerptLength) : passages.join(u'\n');
}

}

WebSearchTool::WebSearchTool(std::shared_ptr<ResearchLog> log, WebServices services)
    : m_log(std::move(log)), m_services(std::move(services)) {}

QString WebSearchTool::name() const {
    return u"websuche"_s;
}

QString WebSearchTool::description() const {
    return u"Durchsucht das Internet mit einer Suchmaschine. Für aktuelle Informationen, Nachrichten, Preise, "
           u"Öffnungszeiten und alles, was nicht in Wikipedia steht. Liefert Treffer mit Quelle."_s;
}

QJsonObject WebSearchTool::parameters() const {
    return ToolSchema::strings({
        {u"suchanfrage"_s, u"Suchanfrage in wenigen Wörtern, wie man sie in eine Suchmaschine tippt"_s},
        {u"thema"_s, u"Was genau gesucht wird, ein Wort, z. B. Preis, Öffnungszeiten, Temperatur. Leer lassen für "
                     u"einen Überblick."_s},
    });
}

// An argument that is missing or no string becomes an empty string through toString(); an empty
// topic means a general excerpt.
QCoro::Task<QString> WebSearchTool::call(QJsonObject arguments) {
    co_return co_await run(arguments.value(u"suchanfrage"_s).toString(), arguments.value(u"thema"_s).toString(), m_log,
                           m_services);
}

QCoro::Task<QString> WebSearchTool::run(QString query, QString topic, std::shared_ptr<ResearchLog> log,
                                        WebServices services) {
    log->add(u"Websuche: "_s + query);
    const Results results = co_await search(query, services);
    // Has to come before the test for empty hits: a failed search has no hits either and would be
    // reported to the model as "nothing found".
    if (!results.failure.isEmpty()) {
        log->add(u"Fehler: "_s + results.failure);
        co_return u"Suche fehlgeschlagen: "_s + results.failure;
    }
    if (results.hits.isEmpty())
        co_return u"Keine Treffer gefunden."_s;

    QString text = hitLines(results.hits);
    // The second page is read only when the first gave nothing usable.
    for (const Hit& hit : results.hits.first(std::min(readHits, results.hits.size()))) {
        // Hit addresses come out of page content, so they are fetched under `pagePolicy` and not
        // under the trusted-host policy of the search request. A page that cannot be had only
        // moves the loop on; the hit list already in `text` is still returned.
        const std::optional<QString> page = co_await PageReader::pageText(QUrl(hit.url), services.pagePolicy);
        if (!page || Graphemes::count(*page) < shortestPage)
            continue;
        text += u"\nAuszug aus "_s + hit.url + u":\n"_s + excerptOf(*page, topic) + u"\n"_s;
        log->add(u"Seite gelesen: "_s + hit.url);
        break;
    }
    // Counts all parsed hits, not the listed ones: with ten hits the log says 10 while the model
    // gets four.
    log->add(u"Abgerufen: DuckDuckGo ("_s + QString::number(results.hits.size()) + u" Treffer)"_s);
    co_return text;
}

QCoro::Task<WebSearchTool::Results> WebSearchTool::search(QString query, WebServices services) {
    HttpRequest request{.url = UrlQuery::withItems(services.searchPage(), {{u"q"_s, query}}),
                        .timeout = searchTimeout,
                        .policy = AddressPolicy::trustedHosts()};
    request.headers.append({QByteArrayLiteral("User-Agent"), PageReader::browserUserAgent});
    const HttpResponse response = co_await HttpClient::shared().get(request);
    if (!response.ok())
        co_return Results{.failure = response.errorText};
    const QString html = QString::fromUtf8(response.body);
    Results results{.hits = parse(html, services.searchDomain)};
    // The markers are looked for only when nothing was parsed, so a results page that merely
    // mentions one of them still counts as a success.
    if (results.hits.isEmpty() && isBotCheck(html))
        results.failure = u"The search engine answered with a bot check instead of results."_s;
    co_return results;
}

QList<WebSearchTool::Hit> WebSearchTool::parse(const QString& html, const QString& searchDomain) {
    // Group 1 is the address, group 2 the title with its inner markup, which clean() receives
    // below. `[^>]*` keeps the match of class and href inside one tag, in that order; the lazy
    // `.*?` stops at the first closing tag, and the option lets a title run over several lines.
    // Being static, the patterns are built once, on the first call.
    static const Regex link(u"class=\"result__a\"[^>]*href=\"([^\"]+)\"[^>]*>(.*?)</a>"_s,
                            Regex::DotMatchesLineSeparators);
    static const Regex snippet(u"class=\"result__snippet\"[^>]*>(.*?)</a>"_s, Regex::DotMatchesLineSeparators);
    const std::vector<RegexMatch> links = link.allMatches(html);
    const std::vector<RegexMatch> snippets = snippet.allMatches(html);
    QList<Hit> hits;
    for (size_t i = 0; i < links.size(); ++i) {
        const RegexMatch& match = links[i];
        const std::optional<QString> address = hitAddress(match.group(1), searchDomain);
        const QString title = PageReader::clean(match.group(2), false);
        // A dropped link stays in `links` and so still ends the block of the result before it;
        // otherwise that result could pick up the snippet of an ad.
        if (!address || title.isEmpty())
            continue;
        // A result's block runs up to the next result link, so a result without a snippet
        // cannot take its neighbour's.
        const qsizetype blockEnd = i + 1 < links.size() ? links[i + 1].start : html.size();
        hits.append({title, *address, snippetIn(snippets, match.start + match.length, blockEnd)});
    }
    return hits;
}

bool WebSearchTool::isBotCheck(const QString& html) {
    return html.contains(u"anomaly-modal"_s) || html.contains(u"/anomaly.js"_s);
}
