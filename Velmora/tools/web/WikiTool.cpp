/*
 * Answers a term from Wikipedia with a chain of requests, each awaited before the next is sent: a
 * title search, a summary per used title and, for a topic, the full text of the top article.
 * Control goes from call() through run() to lookup() and its helpers. A helper reports a failure
 * by throwing LookupFailure, which passes up through each co_await and is turned into text and a
 * log entry in run(). An article without a summary is no failure; its title is skipped.
 */
#include "tools/web/WikiTool.h"

#include "platform/lm/ToolSchema.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlQuery.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Spaces.h"
#include "tools/web/PageReader.h"
#include "tools/web/TopicPassages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::chrono::milliseconds requestTimeout{15000};
// The search asks for three titles, but only the first two are tried; the third does not step in
// when one of them is skipped.
constexpr qsizetype usedTitles = 2;
constexpr qsizetype firstSummaryLength = 250;
constexpr qsizetype secondSummaryLength = 200;

// Ends a lookup: a failed request, an error status or a body that is not JSON.
struct LookupFailure {
    QString description;
};

struct Summary {
    QString text;
    QString address;
};

// Hands back error statuses instead of throwing, because summaryOf() must tell a 404 from other
// failures. The URL is taken by value so that the coroutine frame owns it across suspensions.
QCoro::Task<HttpResponse> fetch(QUrl url) {
    HttpRequest request{.url = url, .timeout = requestTimeout, .policy = AddressPolicy::trustedHosts()};
    request.headers.append({QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Ostrana/1.0 (Experiment)")});
    co_return co_await HttpClient::shared().get(request);
}

// Only a syntax error throws. Valid JSON of an unexpected shape passes, and the lookups of the
// callers then give empty objects and strings, which they treat as "nothing there".
QJsonDocument parsed(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw LookupFailure{error.errorString()};
    return document;
}

QCoro::Task<QJsonDocument> fetchJson(QUrl url) {
    const HttpResponse response = co_await fetch(url);
    if (!response.ok())
        throw LookupFailure{response.errorText};
    co_return parsed(response.body);
}

QCoro::Task<QStringList> searchTitles(QUrl edition, QString term) {
    const QJsonDocument answer = co_await fetchJson(WikiTool::searchUrl(edition, term));
    QStringList titles;
    // A key missing at any level gives an empty array, so the loop does not run and lookup()
    // reports no hits.
    for (const QJsonValue& element : answer.object().value(u"query"_s).toObject().value(u"search"_s).toArray()) {
        const QJsonValue title = element.toObject().value(u"title"_s);
        if (title.isString())
            titles.append(title.toString());
    }
    co_return titles;
}

// None when the article has no summary text.
QCoro::Task<std::optional<Summary>> summaryOf(QUrl edition, QString title) {
    const QUrl url = WikiTool::summaryUrl(edition, title);
    const HttpResponse response = co_await fetch(url);
    // The summary interface says "no such article" with a 404; that title is skipped.
    if (response.error == HttpErrorKind::httpStatus && response.status == 404)
        co_return std::nullopt;
    if (!response.ok())
        throw LookupFailure{response.errorText};
    const QJsonObject answer = parsed(response.body).object();
    const QString text = answer.value(u"extract"_s).toString();
    if (text.isEmpty())
        co_return std::nullopt;
    // Without a page address in the answer, the address of the summary request itself is given as
    // the source. FullyEncoded keeps it usable as a link, with spaces and non-ASCII letters
    // percent-encoded.
    const QJsonValue page = answer.value(u"content_urls"_s).toObject().value(u"desktop"_s).toObject().value(u"page"_s);
    co_return Summary{text, page.isString() ? page.toString() : url.toString(QUrl::FullyEncoded)};
}

// The article's plain text; empty when the answer holds none.
QCoro::Task<QString> fullText(QUrl edition, QString title) {
    const QJsonDocument answer = co_await fetchJson(WikiTool::fullTextUrl(edition, title));
    // "pages" is keyed by page id, which is not known beforehand. One title was asked for, so the
    // first entry is the article. The check for emptiness matters because begin() of an empty
    // object must not be dereferenced.
    const QJsonObject pages = answer.object().value(u"query"_s).toObject().value(u"pages"_s).toObject();
    co_return pages.isEmpty() ? QString() : pages.begin()->toObject().value(u"extract"_s).toString();
}

// Finding nothing gives a sentence naming the topic instead of empty text, so the model can tell a
// fruitless search from one that was not made.
QCoro::Task<QString> topicLines(QUrl edition, QString title, QString topic) {
    const QStringList passages = TopicPassages::passages(co_await fullText(edition, title), topic);
    if (passages.isEmpty())
        co_return u"Zum Thema \""_s + topic + u"\" wurde im Artikel nichts gefunden.\n"_s;
    QString lines;
    for (const QString& passage : passages)
        lines += u"Passage: "_s + passage + u"\n"_s;
    co_return lines;
}

// Throws LookupFailure as soon as one request fails; what was gathered until then is dropped.
QCoro::Task<QString> lookup(QString term, QString topic, QUrl edition, std::shared_ptr<ResearchLog> log) {
    const QStringList titles = co_await searchTitles(edition, term);
    if (titles.isEmpty())
        co_return u"Keine Treffer gefunden."_s;
    QString text;
    for (qsizetype i = 0; i < std::min(usedTitles, titles.size()); ++i) {
        const std::optional<Summary> summary = co_await summaryOf(edition, titles[i]);
        if (!summary)
            continue;
        // The index is the title's place in the search, not the number of summaries used.
        text += titles[i] + u": "_s +
                Graphemes::prefix(summary->text, i == 0 ? firstSummaryLength : secondSummaryLength) + u"\n"_s;
        // The passages cost a further request for the whole article, so only the top title gets
        // them. If that title was skipped for lack of a summary, the second one is cut to 200
        // characters and gets no passages, even with a topic.
        if (i == 0 && !Spaces::trimmed(topic).isEmpty())
            text += co_await topicLines(edition, titles[i], topic);
        text += u"Quelle: "_s + summary->address + u"\n\n"_s;
        // Logged at once for each article, so the entry remains when a later request fails and the
        // text is dropped.
        log->add(u"Abgerufen: "_s + summary->address);
    }
    // Empty here means that titles were found but none of those tried had a summary, which is a
    // different answer from "no hits" above.
    co_return text.isEmpty() ? u"Keine Auszüge verfügbar."_s : text;
}

// Changes a copy, so one `edition` serves all requests of a lookup. Its path is replaced, not
// extended.
QUrl apiUrl(const QUrl& edition, const UrlQuery::Items& items) {
    QUrl url = edition;
    url.setPath(u"/w/api.php"_s);
    return UrlQuery::withItems(url, items);
}

}

WikiTool::WikiTool(std::shared_ptr<ResearchLog> log, QString language, WebServices services)
    : m_log(std::move(log)), m_language(std::move(language)), m_services(std::move(services)) {}

QString WikiTool::name() const {
    return u"wikipediaSuche"_s;
}

QString WikiTool::description() const {
    return u"Sucht in Wikipedia nach einem Begriff und liefert kurze Auszüge mit Quell-URL. Für Fakten, Personen, "
           u"Orte und Begriffe verwenden."_s;
}

QJsonObject WikiTool::parameters() const {
    return ToolSchema::strings({
        {u"suchbegriff"_s, u"Nur das zentrale Stichwort, ein bis zwei Wörter, keine ganze Frage. Beispiele: Frage "
                           u"nach der Hauptstadt von Deutschland -> Deutschland; Frage nach Einwohnern von Paris -> "
                           u"Paris; Frage nach Anton Brask -> Anton Brask"_s},
        {u"thema"_s, u"Was im Artikel gesucht wird, ein Wort, z. B. Einwohnerzahl, Hauptstadt, Geburtsdatum, Fläche. "
                     u"Leer lassen für einen allgemeinen Überblick."_s},
    });
}

// A missing argument becomes an empty string; for the topic that means summaries without passages.
QCoro::Task<QString> WikiTool::call(QJsonObject arguments) {
    co_return co_await run(arguments.value(u"suchbegriff"_s).toString(), arguments.value(u"thema"_s).toString(),
                           m_language, m_log, m_services);
}

QCoro::Task<QString> WikiTool::run(QString term, QString topic, QString language, std::shared_ptr<ResearchLog> log,
                                   WebServices services) {
    // Logged before the first request, so the search is on record even if that request fails.
    log->add(u"Suche ("_s + language + u"): "_s + term + u" / Thema: "_s + topic);
    try {
        // The co_await inside the try block is essential: the exception is rethrown at this point.
        // Handing the task on without awaiting it here would carry the failure past the catch.
        co_return co_await lookup(term, topic, services.wikipedia(language), log);
    } catch (const LookupFailure& failure) {
        log->add(u"Fehler: "_s + failure.description);
        co_return u"Abruf fehlgeschlagen: "_s + failure.description;
    }
}

QUrl WikiTool::searchUrl(const QUrl& edition, const QString& term) {
    return apiUrl(edition, {{u"action"_s, u"query"_s},
                            {u"list"_s, u"search"_s},
                            {u"srsearch"_s, term},
                            {u"srlimit"_s, u"3"_s},
                            {u"format"_s, u"json"_s}});
}

// "explaintext" asks for plain text instead of HTML, and "redirects" makes a title that is only a
// redirect deliver the article it points to.
QUrl WikiTool::fullTextUrl(const QUrl& edition, const QString& title) {
    return apiUrl(edition, {{u"action"_s, u"query"_s},
                            {u"prop"_s, u"extracts"_s},
                            {u"explaintext"_s, u"1"_s},
                            {u"redirects"_s, u"1"_s},
                            {u"titles"_s, title},
                            {u"format"_s, u"json"_s}});
}

QUrl WikiTool::summaryUrl(const QUrl& edition, const QString& title) {
    // The path characters of RFC 3986 stay; everything else, the slash included, is encoded.
    const QByteArray segment = QUrl::toPercentEncoding(title, QByteArrayLiteral("!$&'()*+,;=:@"));
    QUrl url = edition;
    // StrictMode takes the segment as already encoded. The default mode would encode the percent
    // sign again: "AC/DC" is "AC%2FDC" here and would become "AC%252FDC", the name of another
    // article.
    url.setPath(u"/api/rest_v1/page/summary/"_s + QString::fromLatin1(segment), QUrl::StrictMode);
    return url;
}
