/*
 * Finds where the user is and gives that spot a name. A call to current passes the setting, the
 * cache and the permission before it joins or starts a position request in waitForFix, then names
 * the fix and caches the result. The manager's signals and the time-outs all lead to finish, which
 * ends the request and wakes its waiting callers through requestEnded. The waiter count and the
 * request number tie these parts together.
 */
#include "tools/web/LocationService.h"

#include "platform/location/GeoClueLocationManager.h"
#include "platform/location/NominatimReverseGeocoder.h"
#include "platform/store/UserDefaults.h"
#include "tools/web/LocationPreference.h"
#include "tools/web/WebServices.h"

#include <QLocale>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

std::unique_ptr<LocationService>& sharedSlot() {
    static std::unique_ptr<LocationService> service;
    return service;
}

QString coordinateText(GeoCoordinate coordinate) {
    return QString::asprintf("%.4f, %.4f", coordinate.latitude, coordinate.longitude);
}

}

LocationService::LocationService(std::unique_ptr<LocationManager> manager, std::unique_ptr<ReverseGeocoder> geocoder,
                                 Clock clock, std::chrono::milliseconds fixTimeout)
    : m_manager(std::move(manager)), m_geocoder(std::move(geocoder)), m_clock(std::move(clock)),
      m_fixTimeout(fixTimeout) {
    // The last position in the list is used; an empty list ends the request as a failure does.
    connect(m_manager.get(), &LocationManager::locationsUpdated, this, [this](const QList<GeoCoordinate>& locations) {
        finish(locations.isEmpty() ? std::nullopt : std::optional(locations.last()));
    });
    connect(m_manager.get(), &LocationManager::failed, this, [this] { finish(std::nullopt); });
    connect(m_manager.get(), &LocationManager::authorizationChanged, this, &LocationService::onAuthorizationChanged);
}

LocationService& LocationService::shared() {
    auto& service = sharedSlot();
    if (!service) {
        // The geocoder's address is read only when the service is made, so a later change of the
        // setting does not reach an existing one.
        const QUrl reverse = WebServices::fromSettings().nominatimReverse();
        service = std::make_unique<LocationService>(
            std::make_unique<GeoClueLocationManager>(),
            std::make_unique<NominatimReverseGeocoder>(reverse, QLocale::system().bcp47Name()));
    }
    return *service;
}

// Destroys the service held before, so references taken earlier from shared must no longer be
// used.
void LocationService::replaceSharedForTesting(std::unique_ptr<LocationService> service) {
    sharedSlot() = std::move(service);
}

bool LocationService::enabled() {
    return LocationPreference::enabled(*UserDefaults::open());
}

void LocationService::setEnabled(bool on) {
    LocationPreference::setEnabled(*UserDefaults::open(), on);
}

QCoro::Task<std::optional<LocationService::Place>> LocationService::current() {
    // Checked before the cache, so that switching the setting off also holds back a place already
    // found.
    if (!enabled())
        co_return std::nullopt;
    // A place 599 seconds old is still reused; at 600 a new request is made.
    if (m_cached && m_cached->at.secsTo(m_clock()) < kCacheLifetime.count()) {
        // A copy: returning the member itself would move it out of the cache.
        const Place cached = m_cached->place;
        co_return cached;
    }
    switch (m_manager->authorizationStatus()) {
    case LocationAuthorization::notDetermined:
        // The answer comes later through onAuthorizationChanged, so the caller goes on to wait,
        // within the same time-out.
        m_manager->requestWhenInUseAuthorization();
        break;
    case LocationAuthorization::restricted:
    case LocationAuthorization::denied:
        co_return std::nullopt;
    case LocationAuthorization::authorized:
        break;
    }
    auto waiting = waitForFix();
    const std::optional<GeoCoordinate> fix = co_await waiting;
    if (!fix)
        co_return std::nullopt;
    auto naming = placeName(*fix);
    const QString name = co_await naming;
    const Place place{name, *fix};
    m_cached = Cached{place, m_clock()};
    co_return place;
}

std::optional<QString> LocationService::lastPlaceName() const {
    return m_cached ? std::optional(m_cached->place.name) : std::nullopt;
}

QCoro::Task<std::optional<GeoCoordinate>> LocationService::waitForFix() {
    // Only the first waiter raises the number and asks the manager; later ones join that request
    // and share its result.
    if (m_waiting++ == 0) {
        ++m_request;
        m_manager->requestLocation();
    }
    const quint64 request = m_request;
    // Each caller's own limit; it ends only the request it joined, never a later one.
    QTimer::singleShot(m_fixTimeout, this, [this, request] {
        // Timers are not stopped when a request ends. One set for request 1 that fires during
        // request 2 finds 1 != 2 and does nothing.
        if (request == m_request)
            finish(std::nullopt);
    });
    while (true) {
        auto ending = qCoro(this, &LocationService::requestEnded);
        const auto [ended, fix] = co_await ending;
        if (ended == request)
            co_return fix;
    }
}

void LocationService::finish(std::optional<GeoCoordinate> fix) {
    // A fix or failure that arrives after the request has ended is dropped here.
    if (m_waiting == 0)
        return;
    // Cleared before the signal, so that a woken caller who asks again starts a new request
    // instead of joining the ended one.
    m_waiting = 0;
    emit requestEnded(m_request, fix);
}

void LocationService::onAuthorizationChanged() {
    const LocationAuthorization status = m_manager->authorizationStatus();
    if (m_waiting == 0 || status == LocationAuthorization::notDetermined)
        return;
    // A refusal frees the callers at once instead of at their time-out. A grant asks the manager
    // again under the same request number, so those already waiting get the fix.
    if (status == LocationAuthorization::restricted || status == LocationAuthorization::denied)
        finish(std::nullopt);
    else
        m_manager->requestLocation();
}

QCoro::Task<QString> LocationService::placeName(GeoCoordinate coordinate) {
    auto lookup = m_geocoder->mapItems(coordinate);
    const QList<MapItem> items = co_await lookup;
    if (!items.isEmpty()) {
        const MapItem& first = items.first();
        // The city comes first, then the item's own name; with neither, the coordinate text stands
        // in, so a fix always yields a place.
        if (auto name = first.cityName ? first.cityName : first.name)
            co_return *name;
    }
    co_return coordinateText(coordinate);
}
