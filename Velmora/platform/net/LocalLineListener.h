#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Listens on a local stream socket that carries lines, one request per line. Implemented in
// the network module (over Qt Network), so inline throughout: the module links none of the
// app's code. Main thread; the connections are served from its event loop.
class LocalLineListener {
public:
    // What a line (without its '\n') is answered with; empty for no answer.
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    virtual ~LocalLineListener() = default;

    // Listens at `path`, in place of any socket file left there, for this user only; false
    // when it cannot. A sender whose line grows past `maxLineBytes` is cut off.
    virtual bool listen(const QString& path, qsizetype maxLineBytes, Answer answer) = 0;
    // Removes the socket and closes every connection, those waiting for an answer too; also
    // from inside `answer`, whose answer then goes nowhere.
    virtual void stop() = 0;
};
