#include "engine/ChatModel.h"
#include "engine/ModelErrors.h"
#include "engine/TurnRetries.h"
#include "platform/lm/GenerationError.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {
using Kind = GenerationError::Kind;
}

TEST(ModelErrors, TellGuardrailAndOverflowApartByKindAlone) {
    struct Case {
        const char* what;
        std::shared_ptr<std::exception> error;
        bool guardrail;
        bool overflow;
    };
    const Case cases[] = {
        {"guardrail", std::make_shared<GenerationError>(Kind::guardrailViolation), true, false},
        {"guardrail with detail", std::make_shared<GenerationError>(Kind::guardrailViolation, "unsafe"), true, false},
        {"overflow", std::make_shared<GenerationError>(Kind::exceededContextWindowSize), false, true},
        {"refusal", std::make_shared<GenerationError>(Kind::refusal), false, false},
        {"no assets", std::make_shared<GenerationError>(Kind::assetsUnavailable), false, false},
        {"a message that names a guardrail",
         std::make_shared<std::runtime_error>("guardrailViolation exceededContextWindowSize"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelErrors::isGuardrail(*c.error), c.guardrail) << c.what;
        EXPECT_EQ(ModelErrors::isContextOverflow(*c.error), c.overflow) << c.what;
        EXPECT_EQ(ChatModel::isGuardrail(*c.error), c.guardrail) << c.what;
        EXPECT_EQ(ChatModel::isContextOverflow(*c.error), c.overflow) << c.what;
    }
}

TEST(TurnRetries, EachKindOnceAndNothingForOtherErrors) {
    TurnRetries retries;
    const GenerationError guardrail(Kind::guardrailViolation);
    const GenerationError overflow(Kind::exceededContextWindowSize);

    EXPECT_EQ(retries.take(GenerationError(Kind::decodingFailure)), std::nullopt);
    EXPECT_EQ(retries.take(guardrail), TurnRetries::Kind::permissiveModel);
    EXPECT_EQ(retries.take(overflow), TurnRetries::Kind::condensedConversation);
    EXPECT_EQ(retries.take(guardrail), std::nullopt);
    EXPECT_EQ(retries.take(overflow), std::nullopt);
    EXPECT_EQ(TurnRetries().take(overflow), TurnRetries::Kind::condensedConversation);
}
