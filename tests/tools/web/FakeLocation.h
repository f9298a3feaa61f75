#pragma once

#include "platform/location/LocationManager.h"
#include "platform/location/ReverseGeocoder.h"
#include "support/TestTasks.h"
#include "tools/web/LocationService.h"

#include <QTimer>

// A position source whose user, prompt and fixes the test plays.
class FakeLocationManager : public LocationManager {
public:
    LocationAuthorization status = LocationAuthorization::authorized;
    int authorizationRequests = 0;
    int locationRequests = 0;

    LocationAuthorization authorizationStatus() const override { return status; }
    void requestWhenInUseAuthorization() override { ++authorizationRequests; }
    void requestLocation() override { ++locationRequests; }

    void answer(LocationAuthorization given) {
        status = given;
        emit authorizationChanged();
    }
    void deliver(QList<GeoCoordinate> locations) { emit locationsUpdated(locations); }
    void fail() { emit failed(QStringLiteral("no fix")); }
};

// Map items by the test's choice; records every coordinate asked about.
class FakeGeocoder : public ReverseGeocoder {
public:
    explicit FakeGeocoder(QList<MapItem> items) : m_items(std::move(items)) {}

    QCoro::Task<QList<MapItem>> mapItems(GeoCoordinate coordinate) override {
        asked.append(coordinate);
        const QList<MapItem> items = m_items;
        co_return items;
    }

    QList<GeoCoordinate> asked;

private:
    QList<MapItem> m_items;
};

// The shared location service, having just found the user in Lund; the place is reused from
// then on. Location use is switched on.
inline void placeUserInLund() {
    auto manager = std::make_unique<FakeLocationManager>();
    FakeLocationManager* fake = manager.get();
    auto service = std::make_unique<LocationService>(
        std::move(manager), std::make_unique<FakeGeocoder>(QList{MapItem{QStringLiteral("Lund"), {}}}));
    QTimer::singleShot(0, fake, [fake] { fake->deliver({{55.7047, 13.191}}); });
    LocationService::setEnabled(true);
    TestTasks::wait(service->current());
    LocationService::replaceSharedForTesting(std::move(service));
}
