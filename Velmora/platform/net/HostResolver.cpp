#include "platform/net/HostResolver.h"

#include <QCoroFuture>
#include <QHostInfo>
#include <QPromise>
#include <QTimer>
#include <optional>

namespace HostResolver {

QCoro::Task<HostResolution> resolve(QString host, std::chrono::milliseconds timeout) {
    if (const QHostAddress literal(host); !literal.isNull())
        co_return HostResolution{.addresses = {literal}};

    std::optional<QHostInfo> answer;
    QPromise<void> settled;
    QFuture<void> done = settled.future();
    settled.start();
    QObject context;  // ends both callbacks when this coroutine ends
    const int lookupId = QHostInfo::lookupHost(host, &context, [&](const QHostInfo& info) {
        answer = info;
        settled.finish();
    });
    QTimer::singleShot(timeout, &context, [&] {
        QHostInfo::abortHostLookup(lookupId);
        settled.finish();
    });
    co_await done;

    if (!answer)
        co_return HostResolution{.timedOut = true};
    if (answer->error() != QHostInfo::NoError || answer->addresses().isEmpty())
        co_return HostResolution{
            .errorText = QStringLiteral("Host %1 not found: %2").arg(host, answer->errorString())};
    co_return HostResolution{.addresses = answer->addresses()};
}

}
