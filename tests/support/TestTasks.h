#pragma once

#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

// QCoro::waitFor never returns when the awaited task throws; these wait and rethrow.
namespace TestTasks {
namespace detail {
template <typename T>
QCoro::Task<std::optional<T>> guarded(QCoro::Task<T> task, std::exception_ptr& failure) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
        co_return std::nullopt;
    }
}

inline QCoro::Task<bool> guardedVoid(QCoro::Task<> task, std::exception_ptr& failure) {
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return true;
}
}

template <typename T>
T wait(QCoro::Task<T> task) {
    std::exception_ptr failure;
    std::optional<T> result = QCoro::waitFor(detail::guarded(std::move(task), failure));
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*result);
}

inline void wait(QCoro::Task<> task) {
    std::exception_ptr failure;
    QCoro::waitFor(detail::guardedVoid(std::move(task), failure));
    if (failure) {
        std::rethrow_exception(failure);
    }
}
}
