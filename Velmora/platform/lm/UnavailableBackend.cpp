/*
 * Answers the backend interface with a fixed availability. Sessions can be opened and closed
 * without effect, while counting tokens and generating fail with the stored reason.
 */
#include "platform/lm/UnavailableBackend.h"

#include "platform/lm/GenerationError.h"

UnavailableBackend::UnavailableBackend(ModelAvailability availability)
    : m_availability(std::move(availability)) {}

ModelAvailability UnavailableBackend::availability() {
    return m_availability;
}

QCoro::Task<ModelAvailability> UnavailableBackend::prepare() {
    // A member handed to co_return would be moved out by the task's promise: return a copy.
    co_return availability();
}

QCoro::Task<int> UnavailableBackend::tokenCount(QString) {
    throw GenerationError(GenerationError::Kind::assetsUnavailable, m_availability.reason());
    // Never reached, but co_return makes this function a coroutine, so the exception is kept in
    // the task and surfaces when it is awaited, not at the call.
    co_return 0;
}

int UnavailableBackend::openSession() {
    return 0;
}

void UnavailableBackend::closeSession(int) {}

QCoro::Task<ModelReply> UnavailableBackend::generate(int, ModelRequest, SnapshotHandler) {
    throw GenerationError(GenerationError::Kind::assetsUnavailable, m_availability.reason());
    co_return {};
}
