#pragma once

#include "memory/Clock.h"
#include "platform/location/LocationManager.h"
#include "platform/location/ReverseGeocoder.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

// The user's current place: a town name and its coordinate. Callers that ask at the same time
// share one position request; none waits longer than the fix time-out after it asked, and the
// last place found is reused for ten minutes. Lives on the main thread.
class LocationService : public QObject {
    Q_OBJECT
public:
    struct Place {
        QString name;  // the town, or the coordinate as "52.5200, 13.4050" when it has no name
        GeoCoordinate coordinate;

        bool operator==(const Place&) const = default;
    };

    static constexpr std::chrono::seconds kCacheLifetime{600};
    static constexpr std::chrono::milliseconds kFixTimeout{10000};

    LocationService(std::unique_ptr<LocationManager> manager, std::unique_ptr<ReverseGeocoder> geocoder,
                    Clock clock = systemClock(), std::chrono::milliseconds fixTimeout = kFixTimeout);

    // Over GeoClue and the configured reverse geocoder; created on first use.
    static LocationService& shared();
    static void replaceSharedForTesting(std::unique_ptr<LocationService> service);

    // The "useLocation" setting.
    static bool enabled();
    static void setEnabled(bool on);

    // Never throws: absent whenever no place can be had.
    QCoro::Task<std::optional<Place>> current();
    // The name of the last place found, however old, even while the setting is off.
    std::optional<QString> lastPlaceName() const;

signals:
    // Ends every wait for the request with that number.
    void requestEnded(quint64 request, std::optional<GeoCoordinate> fix);

private:
    struct Cached {
        Place place;
        QDateTime at;
    };

    QCoro::Task<std::optional<GeoCoordinate>> waitForFix();
    void finish(std::optional<GeoCoordinate> fix);
    void onAuthorizationChanged();
    QCoro::Task<QString> placeName(GeoCoordinate coordinate);

    std::unique_ptr<LocationManager> m_manager;
    std::unique_ptr<ReverseGeocoder> m_geocoder;
    Clock m_clock;
    std::chrono::milliseconds m_fixTimeout;
    int m_waiting = 0;
    quint64 m_request = 0;  // number of the request the waiting callers share
    std::optional<Cached> m_cached;
};
