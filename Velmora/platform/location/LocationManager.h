#pragma once

#include <QList>
#include <QObject>
#include <QString>

struct GeoCoordinate {
    double latitude = 0;   // degrees
    double longitude = 0;

    bool operator==(const GeoCoordinate&) const = default;
};

enum class LocationAuthorization { notDetermined, restricted, denied, authorized };

// The device's position source: one fix at a time, at about a kilometre's accuracy, once the
// user has allowed it. Lives on the main thread; results arrive as signals.
class LocationManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual LocationAuthorization authorizationStatus() const = 0;
    // Asks the user; the answer comes as authorizationChanged().
    virtual void requestWhenInUseAuthorization() = 0;
    // One fix: answered by locationsUpdated() or failed().
    virtual void requestLocation() = 0;

signals:
    void locationsUpdated(QList<GeoCoordinate> locations);  // oldest first
    void failed(QString reason);
    void authorizationChanged();
};
