#pragma once

#include "engine/ResearchLog.h"
#include "tools/web/WebServices.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The router's "aktuell" and "nachschlagen" branches: a web search or a lookup in the German
// Wikipedia whose result, hits or notice alike, goes into the prompt under an instruction to
// rely on it and name the source. Neither branch answers or fails the turn by itself.
namespace ResearchBranches {
struct Request {
    QString text;   // the user's message as the intake left it; the new prompt starts with it
    QString query;  // the router's search query; the message is searched when it is empty
    QString topic;  // what is sought in the material (routing.thema); often empty
    std::shared_ptr<ResearchLog> log;
    WebServices services;

    bool operator==(const Request&) const = default;
};

// Shows a status line in the working answer while the material is fetched.
using ShowStatus = std::function<void(const QString& status)>;

QString searchTerm(const Request& request);
// The new prompt; none, with nothing fetched and no status shown, while web search is off or
// the search term is longer than a request (a pasted text is no query).
QCoro::Task<std::optional<QString>> webSearch(Request request, bool useWeb, ShowStatus showStatus);
// The new prompt; none, with nothing fetched and no status shown, while Wikipedia is off or
// the search term is longer than a request.
QCoro::Task<std::optional<QString>> wikipedia(Request request, bool useWiki, ShowStatus showStatus);
}
