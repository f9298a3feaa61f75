#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

// A request from outside the window, handed to the chat: it attaches its files and fills
// the input, where it waits for the user's Send, or opens the scan menu.
struct ChatRequest {
    enum class Action { summarize, translate, send, ask, scan, translator };

    QUuid id = QUuid::createUuid();  // new for every request, so repeats are seen
    Action action = Action::ask;
    QString text;
    QList<QUrl> files;

    bool operator==(const ChatRequest&) const = default;
};
