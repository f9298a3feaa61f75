#pragma once

#include "platform/lm/LanguageModelBackend.h"

// Stands in when no model can be used: every request fails as unavailable, with the reason.
class UnavailableBackend final : public LanguageModelBackend {
public:
    explicit UnavailableBackend(ModelAvailability availability);

    ModelAvailability availability() override;
    QCoro::Task<ModelAvailability> prepare() override;
    QCoro::Task<int> tokenCount(QString text) override;
    int openSession() override;
    void closeSession(int session) override;
    QCoro::Task<ModelReply> generate(int session, ModelRequest request,
                                     SnapshotHandler onSnapshot) override;

private:
    ModelAvailability m_availability;
};
