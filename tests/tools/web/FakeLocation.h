/*
 * Stands in for the device's position source and the place lookup in the location tests. Requests
 * are merely counted or recorded; nothing answers by itself, so a test decides through answer(),
 * deliver() and fail() what arrives and when.
 */
#pragma once

#include "platform/location/LocationManager.h"
#include "platform/location/ReverseGeocoder.h"

// A position source whose user, prompt and fixes the test plays.
class FakeLocationManager : public LocationManager {
public:
    LocationAuthorization status = LocationAuthorization::authorized;
    int authorizationRequests = 0;
    int locationRequests = 0;

    LocationAuthorization authorizationStatus() const override { return status; }
    void requestWhenInUseAuthorization() override { ++authorizationRequests; }
    void requestLocation() override { ++locationRequests; }

    // The status is set before the signal goes out, because a listener may read
    // authorizationStatus() while handling it.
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
        // Recorded per call, so the list's size is also the number of lookups.
        asked.append(coordinate);
        const QList<MapItem> items = m_items;
        co_return items;
    }

    QList<GeoCoordinate> asked;

private:
    QList<MapItem> m_items;
};
