#pragma once

#include "platform/net/LocalLineListener.h"

#include <memory>

class QLocalServer;
class QLocalSocket;

// A QLocalServer, built into the network module (SingleInstance loads it).
class QtLocalLineListener final : public LocalLineListener {
public:
    QtLocalLineListener();
    ~QtLocalLineListener() override;
    QtLocalLineListener(const QtLocalLineListener&) = delete;
    QtLocalLineListener& operator=(const QtLocalLineListener&) = delete;

    bool listen(const QString& path, qsizetype maxLineBytes, Answer answer) override;
    void stop() override;

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    // Owns the connections: they close with it.
    std::unique_ptr<QLocalServer> m_server;
    qsizetype m_maxLineBytes = 0;
    Answer m_answer;
};
