#pragma once

#include "ui/chat/ChatRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// The one request from outside the window that waits to be carried out: a URL of the
// app's own scheme, or a request of the desktop's services. The root view shows the right
// tab for it, takes it out and hands it to the chat, which fills its input with it.
class AppInbox : public QObject {
    Q_OBJECT
public:
    static inline const QString scheme = QStringLiteral("velmora");

    using Action = ChatRequest::Action;
    using Item = ChatRequest;

    static AppInbox& shared();
    explicit AppInbox(QObject* parent = nullptr);

    std::optional<Item> item() const { return m_item; }
    // Announces the change only when the new value differs.
    void setItem(const std::optional<Item>& item);

    // Maps a URL of the app's scheme to a request, by its host as written (case-sensitive):
    // "scan", "translate" or "translator", "clipboard" (summarise the clipboard's text, or
    // a question when it holds none), anything else a question, also a URL Qt cannot parse.
    // Other schemes are ignored; path, query and fragment are never read.
    void open(const QString& url);
    void post(Action action, const QString& text = {}, const QList<QUrl>& files = {});

    static QString toString(Action action);
    static std::optional<Action> actionFromString(const QString& raw);

signals:
    void itemChanged();

private:
    std::optional<Item> m_item;
};
