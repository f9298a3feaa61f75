#pragma once

#include "platform/net/LocalLineConnection.h"

#include <QLocalSocket>

// A QLocalSocket, built into the network module (SingleInstance loads it).
class QtLocalLineConnection final : public LocalLineConnection {
public:
    bool connectTo(const QString& path, int timeoutMs) override;
    qintptr descriptor() const override;
    void writeLine(const QByteArray& line) override;
    QByteArray readLine(qsizetype maxBytes, int timeoutMs) override;
    void abort() override;

private:
    QLocalSocket m_socket;
};
