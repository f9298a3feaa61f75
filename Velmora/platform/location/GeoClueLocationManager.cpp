/*
 * Gets a position fix through a chain of asynchronous D-Bus calls: obtain a client, set its
 * properties, start it, wait for LocationUpdated, then stop it and read the location object. Each
 * watched call goes through whenAnswered(), which runs the next step or ends the chain in fail().
 * The client's path stays in m_client, so later requests begin at Start. m_denied records whether
 * the last failed call was refused, and authorizationStatus() reads it.
 */
#include "platform/location/GeoClueLocationManager.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString service = u"org.freedesktop.GeoClue2"_s;
const QString managerPath = u"/org/freedesktop/GeoClue2/Manager"_s;
const QString managerInterface = u"org.freedesktop.GeoClue2.Manager"_s;
const QString clientInterface = u"org.freedesktop.GeoClue2.Client"_s;
const QString locationInterface = u"org.freedesktop.GeoClue2.Location"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;
// GeoClue's accuracy level "neighbourhood": about a kilometre.
constexpr uint neighbourhoodAccuracy = 5;

QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// Properties.Set expects its value as a D-Bus variant. The QDBusVariant wrapper gives it that
// type; a bare string or number would not match the method's signature.
QDBusMessage propertySetting(const QString& client, const QString& name, const QVariant& value) {
    return call(client, propertiesInterface, u"Set"_s, {clientInterface, name, QVariant::fromValue(QDBusVariant(value))});
}

}

const QString GeoClueLocationManager::desktopId = u"velmora"_s;

GeoClueLocationManager::GeoClueLocationManager(QDBusConnection bus, QObject* parent)
    : LocationManager(parent), m_bus(std::move(bus)) {}

LocationAuthorization GeoClueLocationManager::authorizationStatus() const {
    // A missing service outranks an earlier refusal: the status is then restricted, whatever
    // m_denied holds.
    if (!serviceAvailable())
        return LocationAuthorization::restricted;
    return m_denied ? LocationAuthorization::denied : LocationAuthorization::authorized;
}

void GeoClueLocationManager::requestWhenInUseAuthorization() {
    // GeoClue's agent asks when the client starts.
}

void GeoClueLocationManager::requestLocation() {
    if (!serviceAvailable()) {
        // Answered later, as a real request would be.
        QTimer::singleShot(0, this, [this] { fail(u"The location service is not available."_s); });
        return;
    }
    // A known client already has its properties and signal connection, so it only needs starting
    // again.
    if (!m_client.isEmpty()) {
        startClient();
        return;
    }
    whenAnswered(m_bus.asyncCall(call(managerPath, managerInterface, u"GetClient"_s)), [this](const QDBusPendingCall& answer) {
        configureClient(QDBusPendingReply<QDBusObjectPath>(answer).value().path());
    });
}

bool GeoClueLocationManager::serviceAvailable() const {
    // interface() is null without a bus connection, so this test must precede the calls below.
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // A service that isn't running still counts when the bus can start it on demand. Both
    // questions block until the bus answers.
    return m_bus.interface()->isServiceRegistered(service).value() ||
           m_bus.interface()->activatableServiceNames().value().contains(service);
}

void GeoClueLocationManager::whenAnswered(const QDBusPendingCall& pending,
                                          std::function<void(const QDBusPendingCall&)> next) {
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    // With this as the context object, the handler no longer runs once the manager is destroyed.
    // The watcher is emitting the signal here, so it is released through deleteLater().
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, next = std::move(next)](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError()) {
            // Set before fail(), which reads it. AccessDenied makes it true; a later error of
            // another type, such as a timeout, makes it false again.
            m_denied = done->error().type() == QDBusError::AccessDenied;
            fail(done->error().message());
            return;
        }
        next(*done);
    });
}

void GeoClueLocationManager::configureClient(const QString& client) {
    m_client = client;
    // Connected before Start is sent, so the first update can't slip past.
    m_bus.connect(service, m_client, clientInterface, u"LocationUpdated"_s, this,
                  SLOT(onLocationUpdated(QDBusObjectPath, QDBusObjectPath)));
    // GeoClue needs the desktop id before Start. Nesting the calls means that Start goes out only
    // after both properties were accepted.
    whenAnswered(m_bus.asyncCall(propertySetting(m_client, u"DesktopId"_s, desktopId)), [this](const QDBusPendingCall&) {
        whenAnswered(m_bus.asyncCall(propertySetting(m_client, u"RequestedAccuracyLevel"_s, neighbourhoodAccuracy)),
                     [this](const QDBusPendingCall&) { startClient(); });
    });
}

void GeoClueLocationManager::startClient() {
    // Nothing follows a successful answer, since the position comes with the LocationUpdated
    // signal. Errors still reach fail(), including a refusal by the user.
    whenAnswered(m_bus.asyncCall(call(m_client, clientInterface, u"Start"_s)), [](const QDBusPendingCall&) {});
}

void GeoClueLocationManager::onLocationUpdated(const QDBusObjectPath&, const QDBusObjectPath& current) {
    // One fix is all that was asked for.
    m_bus.asyncCall(call(m_client, clientInterface, u"Stop"_s));
    readLocation(current.path());
}

void GeoClueLocationManager::readLocation(const QString& location) {
    // GetAll brings latitude and longitude in one answer, so both belong to the same fix.
    whenAnswered(m_bus.asyncCall(call(location, propertiesInterface, u"GetAll"_s, {locationInterface})),
                 [this](const QDBusPendingCall& answer) {
                     const QVariantMap properties = QDBusPendingReply<QVariantMap>(answer).value();
                     emit locationsUpdated({GeoCoordinate{properties.value(u"Latitude"_s).toDouble(),
                                                          properties.value(u"Longitude"_s).toDouble()}});
                 });
}

void GeoClueLocationManager::fail(const QString& reason) {
    emit failed(reason);
    // After a refusal listeners get both signals, failed() first. The status already reads denied
    // by then.
    if (m_denied)
        emit authorizationChanged();
}
