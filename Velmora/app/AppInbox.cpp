/*
 * Turns requests from outside into one waiting item and announces it. open() cuts scheme and host
 * out of the URL as plain text and maps the host to an action, while post() takes action, text and
 * files as given. Both end in setItem(), so a newer request replaces one still waiting; there is
 * no queue.
 */
#include "app/AppInbox.h"

#include "documents/Drawing.h"

#include <QRegularExpression>
#include <array>

namespace {
// Read in both directions, by toString() and actionFromString(). An action without a row here
// turns into an empty string and cannot be parsed back.
constexpr std::array<std::pair<AppInbox::Action, const char*>, 6> actionNames{{
    {AppInbox::Action::summarize, "summarize"},
    {AppInbox::Action::translate, "translate"},
    {AppInbox::Action::send, "send"},
    {AppInbox::Action::ask, "ask"},
    {AppInbox::Action::scan, "scan"},
    {AppInbox::Action::translator, "translator"},
}};

QString writtenScheme(const QString& url) {
    const qsizetype colon = url.indexOf(u':');
    return colon > 0 ? url.left(colon) : QString();
}

// The host exactly as written: QUrl would lower-case it, and the scheme's hosts are
// compared case-sensitively. Only an authority ("//" right after the scheme) holds a
// host; a "://" later in the path or query does not.
QString writtenHost(const QString& url) {
    const QString afterScheme = url.mid(url.indexOf(u':') + 1);
    if (!afterScheme.startsWith(QStringLiteral("//")))
        return {};
    QString authority = afterScheme.mid(2);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    // Drops user information; without an "@", lastIndexOf() gives -1 and the whole authority
    // stays.
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    const qsizetype port = authority.lastIndexOf(u':');
    // A colon inside the brackets of an IPv6 address starts no port: "[::1]" stays whole,
    // "[::1]:80" loses ":80", and "me@scan:80" ends as "scan".
    if (port >= 0 && !authority.mid(port).contains(u']'))
        authority.truncate(port);
    return authority;
}

AppInbox::Item clipboardRequest() {
    Drawing* const drawing = Drawing::parts();
    const QString text = drawing ? drawing->clipboardText() : QString();
    if (text.trimmed().isEmpty())
        return {.action = AppInbox::Action::ask};
    // Blanks are trimmed only for the test above; the request carries the text unchanged.
    return {.action = AppInbox::Action::summarize, .text = text};
}

AppInbox::Item requestFor(const QString& host) {
    if (host == QLatin1String("scan"))
        return {.action = AppInbox::Action::scan};
    if (host == QLatin1String("translate") || host == QLatin1String("translator"))
        return {.action = AppInbox::Action::translator};
    if (host == QLatin1String("clipboard"))
        return clipboardRequest();
    return {.action = AppInbox::Action::ask};
}
}

AppInbox& AppInbox::shared() {
    static AppInbox inbox;
    return inbox;
}

AppInbox::AppInbox(QObject* parent) : QObject(parent) {}

void AppInbox::setItem(const std::optional<Item>& item) {
    if (item == m_item)
        return;
    // Stored before the signal, so a directly connected slot that calls item() sees the new
    // request.
    m_item = item;
    emit itemChanged();
}

void AppInbox::open(const QString& url) {
    if (writtenScheme(url) != scheme)
        return;
    // A URL that cannot be parsed has no host: it asks.
    const bool parsed = QUrl(url, QUrl::TolerantMode).isValid();
    setItem(requestFor(parsed ? writtenHost(url) : QString()));
}

void AppInbox::post(Action action, const QString& text, const QList<QUrl>& files) {
    setItem(Item{.action = action, .text = text, .files = files});
}

QString AppInbox::toString(Action action) {
    for (const auto& [candidate, name] : actionNames) {
        if (candidate == action)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<AppInbox::Action> AppInbox::actionFromString(const QString& raw) {
    for (const auto& [action, name] : actionNames) {
        if (raw == QLatin1String(name))
            return action;
    }
    return std::nullopt;
}
