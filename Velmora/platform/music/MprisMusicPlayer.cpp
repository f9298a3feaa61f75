/*
 * Drives a media player over D-Bus with asynchronous calls. Each public operation first lets
 * player() choose a bus name and then talks to that service, so nothing but the connection is kept
 * between calls and the choice can change from one to the next. Messages go through call(), which
 * hands back errors as ordinary reply messages; succeeded() tells them apart, and the operations
 * turn them into false or nothing.
 */
#include "platform/music/MprisMusicPlayer.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QCoroSignal>

using namespace Qt::Literals::StringLiterals;

namespace {

// The closing dot belongs to the prefix: what follows it in a bus name tells the players apart.
const QString prefix = u"org.mpris.MediaPlayer2."_s;
const QString objectPath = u"/org/mpris/MediaPlayer2"_s;
const QString rootInterface = u"org.mpris.MediaPlayer2"_s;
const QString playerInterface = u"org.mpris.MediaPlayer2.Player"_s;
const QString playlistsInterface = u"org.mpris.MediaPlayer2.Playlists"_s;
// Limits one call, not a whole operation: two players that do not answer can hold up player() for
// about 6 seconds.
constexpr int timeoutMs = 3000;

QDBusMessage method(const QString& service, const QString& interface, const QString& name,
                    const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, interface, name);
    message.setArguments(arguments);
    return message;
}

// A D-Bus error, a timeout included, is a message of another type, so this one test covers the
// failures.
bool succeeded(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

// A string or a list of strings (xesam:artist is a list).
QString joinedText(const QVariant& value) {
    // A list can come still packed in a QDBusArgument or as a ready QStringList. Both are tried
    // before toString(), which does not join several entries.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(value).join(u", "_s);
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(u", "_s);
    return value.toString();
}

QString methodName(MusicPlayer::Control control) {
    switch (control) {
    case MusicPlayer::Control::play: return u"Play"_s;
    case MusicPlayer::Control::pause: return u"Pause"_s;
    case MusicPlayer::Control::next: return u"Next"_s;
    case MusicPlayer::Control::previous: return u"Previous"_s;
    case MusicPlayer::Control::raise: return u"Raise"_s;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new control has no case.
    return {};
}

struct Playlist {
    QDBusObjectPath id;
    QString name;
};

// Reads an array of structures of object path, name and icon. A failed or empty reply gives an
// empty list, so the caller's loop simply does not run.
QList<Playlist> playlists(const QDBusMessage& reply) {
    QList<Playlist> found;
    if (!succeeded(reply) || reply.arguments().isEmpty())
        return found;
    // Const matters here: it selects the reading forms of beginStructure() and its counterparts,
    // where a non-const argument would select those for writing.
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Playlist playlist;
        QString icon;
        argument.beginStructure();
        argument >> playlist.id >> playlist.name >> icon;
        argument.endStructure();
        found.append(playlist);
    }
    argument.endArray();
    return found;
}

}

MprisMusicPlayer::MprisMusicPlayer(QDBusConnection bus) : m_bus(std::move(bus)) {}

// The message is taken by value, as a reference could dangle once the coroutine is suspended.
QCoro::Task<QDBusMessage> MprisMusicPlayer::call(QDBusMessage message) {
    // Without a bus the caller still gets an error reply, so it needs no separate check for the
    // connection.
    if (!m_bus.isConnected())
        co_return message.createErrorReply(QDBusError::Disconnected, u"no session bus"_s);
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(message, timeoutMs));
    // Suspends the coroutine, not the thread, until a reply, an error or the timeout arrives. A
    // call that is already over is not waited for.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

QCoro::Task<std::optional<QVariant>> MprisMusicPlayer::property(QString service, QString interface, QString name) {
    auto asking = call(method(service, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {interface, name}));
    const QDBusMessage reply = co_await asking;
    if (!succeeded(reply) || reply.arguments().isEmpty())
        co_return std::nullopt;
    // Get wraps the value in a variant, which is taken off here. A container such as the metadata
    // map may still be packed inside, so callers use qdbus_cast on it.
    co_return reply.arguments().first().value<QDBusVariant>().variant();
}

// Asks the candidates one after another and stops at the first that is playing. With A stopped, B
// paused and C playing the result is C; without C it is B, and with A alone it is A.
QCoro::Task<std::optional<QString>> MprisMusicPlayer::player() {
    QDBusMessage listing = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                          u"org.freedesktop.DBus"_s, u"ListNames"_s);
    auto asking = call(listing);
    const QDBusMessage reply = co_await asking;
    QStringList players;
    if (succeeded(reply) && !reply.arguments().isEmpty())
        for (const QString& name : reply.arguments().first().toStringList())
            if (name.startsWith(prefix))
                players.append(name);
    // The bus promises no order for its names; sorting keeps the choice the same while the players
    // and their states stay the same.
    players.sort();
    std::optional<QString> paused;
    for (const QString& candidate : players) {
        auto reading = property(candidate, playerInterface, u"PlaybackStatus"_s);
        const std::optional<QVariant> status = co_await reading;
        // A player that gives no status counts as neither playing nor paused, but can still be
        // chosen as the first by name.
        const QString text = status ? status->toString() : QString();
        if (text == u"Playing"_s)
            co_return candidate;
        if (text == u"Paused"_s && !paused)
            paused = candidate;
    }
    if (paused)
        co_return paused;
    co_return players.isEmpty() ? std::nullopt : std::optional<QString>(players.first());
}

QCoro::Task<bool> MprisMusicPlayer::isAvailable() {
    auto finding = player();
    const std::optional<QString> found = co_await finding;
    co_return found.has_value();
}

// True means that the player answered without an error, not that the playback has changed.
QCoro::Task<bool> MprisMusicPlayer::send(Control control) {
    auto finding = player();
    const std::optional<QString> service = co_await finding;
    if (!service)
        co_return false;
    // Raise belongs to the root interface of MPRIS, the other controls to the player interface.
    const QString interface = control == Control::raise ? rootInterface : playerInterface;
    auto sending = call(method(*service, interface, methodName(control)));
    const QDBusMessage reply = co_await sending;
    co_return succeeded(reply);
}

QCoro::Task<std::optional<QVariant>> MprisMusicPlayer::playerProperty(QString name) {
    auto finding = player();
    const std::optional<QString> service = co_await finding;
    if (!service)
        co_return std::nullopt;
    auto reading = property(*service, playerInterface, name);
    co_return co_await reading;
}

QCoro::Task<std::optional<QString>> MprisMusicPlayer::state() {
    auto reading = playerProperty(u"PlaybackStatus"_s);
    const std::optional<QVariant> status = co_await reading;
    if (!status)
        co_return std::nullopt;
    // MPRIS writes "Playing"; the interface promises lower case.
    co_return status->toString().toLower();
}

QCoro::Task<std::optional<MusicTrack>> MprisMusicPlayer::currentTrack() {
    auto reading = playerProperty(u"Metadata"_s);
    const std::optional<QVariant> metadata = co_await reading;
    if (!metadata)
        co_return std::nullopt;
    // A missing field gives an invalid variant and so an empty text. Without a title there is no
    // track, while an empty artist is accepted.
    const QVariantMap fields = qdbus_cast<QVariantMap>(*metadata);
    const QString title = joinedText(fields.value(u"xesam:title"_s));
    if (title.isEmpty())
        co_return std::nullopt;
    co_return MusicTrack{title, joinedText(fields.value(u"xesam:artist"_s))};
}

QCoro::Task<std::optional<QString>> MprisMusicPlayer::playPlaylist(QString nameContains) {
    auto finding = player();
    const std::optional<QString> service = co_await finding;
    if (!service)
        co_return std::nullopt;
    auto readingOrderings = property(*service, playlistsInterface, u"Orderings"_s);
    const std::optional<QVariant> orderings = co_await readingOrderings;
    // Takes the first ordering the player offers, and "Alphabetical" when the property cannot be
    // read or its list is empty.
    const QString ordering = orderings ? qdbus_cast<QStringList>(*orderings).value(0, u"Alphabetical"_s)
                                       : u"Alphabetical"_s;
    // Asks for up to 1000 playlists from index 0, not reversed; a match beyond them is not found.
    // The numbers are unsigned because the D-Bus signature asks for that.
    auto listing = call(method(*service, playlistsInterface, u"GetPlaylists"_s,
                               {0u, 1000u, ordering, false}));
    const QDBusMessage reply = co_await listing;
    for (const Playlist& playlist : playlists(reply)) {
        // An empty search text is contained in any name, so it picks the first playlist.
        if (!playlist.name.contains(nameContains, Qt::CaseInsensitive))
            continue;
        // The id stays a QDBusObjectPath, since a plain string would go out as a different D-Bus
        // type.
        auto activating = call(method(*service, playlistsInterface, u"ActivatePlaylist"_s,
                                      {QVariant::fromValue(playlist.id)}));
        const QDBusMessage activated = co_await activating;
        // A refused activation ends the search; later playlists that match are not tried.
        if (!succeeded(activated))
            co_return std::nullopt;
        const QString name = playlist.name;
        co_return name;
    }
    co_return std::nullopt;
}
