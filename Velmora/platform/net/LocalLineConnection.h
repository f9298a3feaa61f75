#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A connection to a `LocalLineListener`, used blocking, on any thread. Implemented in the
// network module (over Qt Network), so inline throughout: the module links none of the app's
// code.
class LocalLineConnection {
public:
    virtual ~LocalLineConnection() = default;

    // Connects to the listener at `path` within `timeoutMs`; false when none accepted. May be
    // tried again.
    virtual bool connectTo(const QString& path, int timeoutMs) = 0;
    // The connected socket, to ask the system who listens on it; -1 when not connected.
    virtual qintptr descriptor() const = 0;
    // Sends `line` and a '\n'.
    virtual void writeLine(const QByteArray& line) = 0;
    // The listener's next line with its '\n', of at most `maxBytes` bytes (without the '\n'
    // when longer); empty when the connection closed or `timeoutMs` passed first.
    virtual QByteArray readLine(qsizetype maxBytes, int timeoutMs) = 0;
    // Closes at once, discarding what was not sent.
    virtual void abort() = 0;
};
