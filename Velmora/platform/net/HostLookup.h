#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <qcoro/qcorotask.h>

// Asks the system's resolver for a host name's addresses, without blocking the thread.
// Implemented in the network module (over Qt Network), so inline throughout: the module links
// none of the app's code. Main thread.
class HostLookup {
public:
    struct Answer {
        QStringList addresses;  // as the resolver writes them, a scope id included
        bool timedOut = false;
        QString errorText;  // set when the name could not be resolved
    };

    virtual ~HostLookup() = default;

    virtual QCoro::Task<Answer> lookUp(QString host, std::chrono::milliseconds timeout) = 0;
};
