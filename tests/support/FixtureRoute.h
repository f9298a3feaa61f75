#pragma once

#include "platform/net/HttpHeaders.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <utility>

// What the fixture server answers to a request for one path.
struct FixtureRoute {
    QString path;
    // Query items (decoded) the request must carry for this route to answer; others may be present.
    QList<std::pair<QString, QString>> query;
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    QString redirectTo;  // sent as the Location header when set
    std::chrono::milliseconds delay{0};  // before the status line is sent
    // Sends the body (or filler) over and over until the client goes away.
    bool endlessBody = false;
    // With endlessBody: waits this long between two pieces, so the body only trickles.
    std::chrono::milliseconds pieceInterval{0};
};
