/*
 * Reads the web page a message names and builds the prompt from the result. run() awaits the
 * reader and passes its text to promptAfterReading(), which either adds an excerpt or tells the
 * model that the page could not be loaded.
 */
#include "pipeline/WebPageStep.h"

#include "engine/Lang.h"
#include "engine/LongDocs.h"
#include "engine/WebPageReading.h"
#include "platform/text/Graphemes.h"

using namespace Qt::Literals::StringLiterals;

namespace WebPageStep {

namespace {
constexpr qsizetype longestUnreadPage = 80;
constexpr qsizetype excerptLength = 3500;
}

// Keeps the user's text at the front in both cases. A page of exactly 80 characters still counts
// as unread; 81 are enough.
QString promptAfterReading(const QString& text, const QUrl& address, const std::optional<QString>& page,
                           ResearchLog& log) {
    const QString host = address.host(QUrl::FullyEncoded);
    const QString absolute = address.toString(QUrl::FullyEncoded);
    if (page && Graphemes::count(*page) > longestUnreadPage) {
        log.add(u"Seite gelesen: "_s + absolute);
        return text + u"\n\nInhalt der Webseite "_s + host + u":\n"_s + LongDocs::excerpt(*page, text, excerptLength) +
               u"\n(Antworte nur anhand dieses Webseiten-Inhalts. Verwechsle die Seite nicht mit anderen Firmen "
               u"oder Namen. Steht etwas nicht darin, sage das.)"_s;
    }
    log.add(u"Fehler: "_s + absolute + u" "_s + Lang::t(u"nicht erreichbar"_s, u"not reachable"_s, u"inte nåbar"_s));
    return text + u"\n(Die Webseite "_s + host +
           u" konnte nicht geladen werden. Sage das und rate nicht, was darauf steht.)"_s;
}

// Parameters are taken by value so that they survive the wait for the page.
QCoro::Task<QString> run(QString text, QUrl address, std::shared_ptr<ResearchLog> log, AddressPolicy policy) {
    const std::optional<QString> page = co_await WebPageReading::readSite(address, policy);
    co_return promptAfterReading(text, address, page, *log);
}

}
