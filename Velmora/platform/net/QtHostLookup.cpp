/*
 * Resolves a host name without blocking: the coroutine waits on one future, which the lookup's
 * answer or the timer settles, whichever comes first. Whether info was filled then tells an answer
 * from a time-out.
 */
#include "platform/net/QtHostLookup.h"

#include <QCoroFuture>
#include <QHostInfo>
#include <QPromise>
#include <QTimer>
#include <optional>

QCoro::Task<HostLookup::Answer> QtHostLookup::lookUp(QString host, std::chrono::milliseconds timeout) {
    std::optional<QHostInfo> info;
    QPromise<void> settled;
    QFuture<void> done = settled.future();
    settled.start();
    // Declared after the locals the callbacks capture by reference, so it is destroyed before
    // them.
    QObject context;  // ends both callbacks when this coroutine ends
    const int lookupId = QHostInfo::lookupHost(host, &context, [&](const QHostInfo& answer) {
        info = answer;
        settled.finish();
    });
    QTimer::singleShot(timeout, &context, [&] {
        // Once aborted, the lookup reports nothing more, so info stays empty.
        QHostInfo::abortHostLookup(lookupId);
        settled.finish();
    });
    co_await done;

    if (!info)
        co_return Answer{.timedOut = true};
    if (info->error() != QHostInfo::NoError || info->addresses().isEmpty())
        co_return Answer{.errorText = info->errorString()};
    Answer answer;
    for (const QHostAddress& address : info->addresses())
        answer.addresses.append(address.toString());
    co_return answer;
}

// The module's factory: the process's one lookup, made by HostResolver and never deleted.
extern "C" Q_DECL_EXPORT HostLookup* velmoraHostLookup() {
    return new QtHostLookup;
}
