#pragma once

#include "engine/ResearchLog.h"
#include "tools/web/WebServices.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Driving questions ("Wie lange fahre ich nach Hamburg?"): recognising them, reading start and
// destination from the message, computing the route and answering with distance and time.
namespace RouteTool {

struct Route {
    QString from;  // as the caller named it
    QString to;
    double km = 0;
    int minutes = 0;
    QUrl mapsURL;

    bool operator==(const Route&) const = default;
};

struct Places {
    std::optional<QString> from;
    std::optional<QString> to;

    bool operator==(const Places&) const = default;
};

// What the model reads from a conversation: destination and start, empty when not named.
struct Ziel {
    QString ziel;
    QString start;

    static QJsonObject schema();
    static std::optional<Ziel> fromJson(const QJsonObject& record);
    // Two place names and their keys.
    static constexpr int maxRecordTokens = 96;

    bool operator==(const Ziel&) const = default;
};

bool isRouteQuestion(const QString& message);
// Start and destination by the patterns alone; never a start without a destination.
Places places(const QString& message);
// Start and destination as the model reads them; a name survives only when the text
// mentions it. Never throws: nothing at all when the model fails.
QCoro::Task<Places> extract(QString text);
// None when a place is not found or no route exists; the research log says which.
QCoro::Task<std::optional<Route>> route(QString from, QString to, std::shared_ptr<ResearchLog> log,
                                        WebServices services);
QString answer(const Route& route, bool asksTraffic);

}
