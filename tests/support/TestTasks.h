#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

// QCoro::waitFor never returns when the awaited task throws, and once anything asked the
// application to quit (every later event loop then ends at once) it returns before the task
// has ended, handing back a value never made, and the task later quits its gone event loop.
// These wait until the task has ended and rethrow.
namespace TestTasks {
namespace detail {
template <typename T>
QCoro::Task<> kept(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& failure, bool& ended) {
    try {
        T value = co_await task;
        result.emplace(std::move(value));
    } catch (...) {
        failure = std::current_exception();
    }
    ended = true;
}

inline QCoro::Task<> kept(QCoro::Task<> task, std::exception_ptr& failure, bool& ended) {
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    ended = true;
}

// Runs the events the task waits for, and the deletions they leave, as an event loop would;
// but an event loop ends at once once the application was asked to quit.
inline void waitUntilEnded(const bool& ended) {
    while (!ended) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
}

template <typename T>
T wait(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr failure;
    bool ended = false;
    const QCoro::Task<> keeping = detail::kept(std::move(task), result, failure, ended);
    detail::waitUntilEnded(ended);
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*result);
}

inline void wait(QCoro::Task<> task) {
    std::exception_ptr failure;
    bool ended = false;
    const QCoro::Task<> keeping = detail::kept(std::move(task), failure, ended);
    detail::waitUntilEnded(ended);
    if (failure) {
        std::rethrow_exception(failure);
    }
}
}
