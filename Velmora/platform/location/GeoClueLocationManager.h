#pragma once

#include "platform/location/LocationManager.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <functional>

// Position fixes from the GeoClue service on the system bus. GeoClue's agent asks the user on
// the first start, so there is no prompt of our own; without the service (no system bus, no
// GeoClue installed) the position is not available.
class GeoClueLocationManager : public LocationManager {
    Q_OBJECT
public:
    static const QString desktopId;

    explicit GeoClueLocationManager(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    LocationAuthorization authorizationStatus() const override;
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;

private slots:
    void onLocationUpdated(const QDBusObjectPath& previous, const QDBusObjectPath& current);

private:
    bool serviceAvailable() const;
    void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusPendingCall&)> next);
    void configureClient(const QString& client);
    void startClient();
    void readLocation(const QString& location);
    void fail(const QString& reason);

    QDBusConnection m_bus;
    QString m_client;  // object path of our client once the manager gave it
    bool m_denied = false;
};
