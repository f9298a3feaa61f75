#pragma once

#include "engine/ResearchLog.h"
#include "platform/location/LocationManager.h"
#include "tools/web/WebServices.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

// Questions about places nearby ("Gibt es ein Café in der Nähe?"): the kind of place asked
// for, a map search around a point and the answer listing what was found.
namespace PlacesTool {

struct Hit {
    QString name;  // the query when the place has no name
    double km = 0;
    std::optional<QString> address;
    QUrl url;      // the place on the web map

    bool operator==(const Hit&) const = default;
};

// Places farther away than this are left out.
constexpr double kReachKm = 60.0;
constexpr int kMaxHits = 5;
// The searched square's side.
constexpr double kSearchSpanMetres = 20000.0;

// The category a message asks for near the user, or none.
std::optional<QString> query(const QString& message);
// At most five hits within reach, nearest first; empty when the search fails or finds
// nothing. Logs the search and, when it answered, the number of hits within reach.
QCoro::Task<QList<Hit>> search(QString query, GeoCoordinate centre, std::shared_ptr<ResearchLog> log,
                               WebServices services);
// The Markdown answer in the interface's language.
QString answer(const QList<Hit>& hits, const QString& query, const QString& place, bool wantsOpen);
// The web map with a marker on the coordinate.
QUrl mapLink(const WebServices& services, GeoCoordinate coordinate);

}
