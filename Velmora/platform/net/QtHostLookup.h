#pragma once

#include "platform/net/HostLookup.h"

// The system's resolver through Qt Network, built into the network module (HostResolver loads it).
class QtHostLookup final : public HostLookup {
public:
    QCoro::Task<Answer> lookUp(QString host, std::chrono::milliseconds timeout) override;
};
