/*
 * Joins the user's message with material from the web or Wikipedia into a new prompt. Both lookups
 * test their switch and the length of the search term, show a status, wait for the tool and append
 * its text under a German instruction. They keep no state; an empty result tells the caller to
 * leave its prompt as it is.
 */
#include "pipeline/ResearchBranches.h"

#include "engine/Lang.h"
#include "engine/MessageText.h"
#include "tools/web/WebSearchTool.h"
#include "tools/web/WikiTool.h"

using namespace Qt::Literals::StringLiterals;

namespace ResearchBranches {

namespace {
// A term longer than a request carries pasted text: it is never sent to a service.
bool fitsAQuery(const QString& term) {
    return MessageText::fitsARequest(term);
}
}

// The length check and the request both use this, so the text measured is the text sent.
QString searchTerm(const Request& request) {
    return request.query.isEmpty() ? request.text : request.query;
}

QCoro::Task<std::optional<QString>> webSearch(Request request, bool useWeb, ShowStatus showStatus) {
    if (!useWeb || !fitsAQuery(searchTerm(request)))
        co_return std::nullopt;
    showStatus(Lang::t(u"Suche im Internet …"_s, u"Searching the web …"_s, u"Söker på webben …"_s));
    const QString results = co_await WebSearchTool::run(searchTerm(request), request.topic, request.log, request.services);
    // The message leads even when another query was searched: with text "Und heute?" and query
    // "Wetter Köln" the model still reads "Und heute?" first.
    co_return request.text +
        u"\n\nAktuelle Suchergebnisse aus dem Internet (stütze dich nur darauf und nenne die Quelle):\n"_s + results;
}

QCoro::Task<std::optional<QString>> wikipedia(Request request, bool useWiki, ShowStatus showStatus) {
    if (!useWiki || !fitsAQuery(searchTerm(request)))
        co_return std::nullopt;
    showStatus(Lang::t(u"Schlage in Wikipedia nach …"_s, u"Looking it up on Wikipedia …"_s, u"Slår upp på Wikipedia …"_s));
    // Always the German edition, whatever the language of the message.
    const QString result =
        co_await WikiTool::run(searchTerm(request), request.topic, u"de"_s, request.log, request.services);
    co_return request.text +
        u"\n\nAuszug aus Wikipedia (stütze dich nur darauf, nenne die Quelle und sage, wenn die Angabe fehlt):\n"_s +
        result;
}

}
