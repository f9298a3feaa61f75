#include "platform/calendar/ZoneNames.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A name Qt may look up as a file of the system's zone data: nothing that could lead out of it.
bool isZoneFileName(QByteArrayView id) {
    if (id.isEmpty() || id.size() > 64 || id.front() == '/' ||
        !std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   QByteArrayView("/_+-:.").contains(c);
        }))
        return false;
    const QList<QByteArray> parts = id.toByteArray().split('/');
    return std::none_of(parts.begin(), parts.end(),
                        [](const QByteArray& part) { return part.isEmpty() || part.startsWith('.'); });
}

// A zone of the system's data by any of its names: Qt lists only zone.tab's, and takes any
// other name it has no file for as a rule of the kind TZ holds ("Mitteleuropa" is UTC).
std::optional<QTimeZone> dataZone(const QByteArray& id) {
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    if (!isZoneFileName(id))
        return std::nullopt;
    const QString name = QString::fromLatin1(id);
    // Where Qt reads a zone's file from.
    const bool inData = QFileInfo(u"/usr/share/zoneinfo/"_s + name).isFile() ||
                        QFileInfo(u"/usr/lib/zoneinfo/"_s + name).isFile();
    if (const QTimeZone zone(id); inData && zone.isValid())
        return zone;
    return std::nullopt;
}

// A zone of the system's data by any of its names or by a Windows name.
std::optional<QTimeZone> systemZone(const QByteArray& id) {
    if (const std::optional<QTimeZone> zone = dataZone(id))
        return zone;
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
    return iana.isEmpty() ? std::nullopt : dataZone(iana);
}

// The longest IANA tail of a path-style name, as Evolution and older Mozilla programs write
// them ("/mozilla.org/20050126_1/Europe/Berlin"); IANA names have at most three parts.
std::optional<QTimeZone> zoneOfPath(const QByteArray& path) {
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype count = std::min<qsizetype>(3, parts.size() - 1); count > 0; --count)
        if (const std::optional<QTimeZone> zone = dataZone(parts.mid(parts.size() - count).join('/')))
            return zone;
    return std::nullopt;
}

}

namespace ZoneNames {

// A zone Qt knows by the name a TZID gives, remembered by name: times of a file name few zones often.
std::optional<QTimeZone> namedZone(const QString& tzid) {
    static QMutex mutex;
    static QHash<QString, std::optional<QTimeZone>> known;
    const QMutexLocker locker(&mutex);
    if (const auto found = known.constFind(tzid); found != known.cend())
        return *found;
    const QByteArray id = tzid.toUtf8();
    const std::optional<QTimeZone> zone = id.startsWith('/') ? zoneOfPath(id) : systemZone(id);
    // A file of many made-up names must not grow it without end.
    if (known.size() >= 1000)
        known.clear();
    known.insert(tzid, zone);
    return zone;
}

}
