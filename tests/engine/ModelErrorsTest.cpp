#include "engine/ChatModel.h"
#include "engine/ModelErrors.h"
#include "engine/TurnRetries.h"
#include "platform/lm/GenerationError.h"

#include "support/UiLanguage.h"

#include <QSet>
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

// The user reads the error: every kind has its own sentence in each language, and none shows
// the kind's programmer name or mixes in English.
TEST(ModelErrors, EveryKindIsDescribedInTheInterfaceLanguage) {
    const QList<Kind> kinds{Kind::exceededContextWindowSize, Kind::guardrailViolation, Kind::refusal,
                            Kind::decodingFailure,           Kind::assetsUnavailable,  Kind::unsupportedLanguageOrLocale,
                            Kind::rateLimited,               Kind::concurrentRequests};
    for (const Lang lang : {Lang::de, Lang::en, Lang::sv}) {
        const UiLanguage language(lang);
        QSet<QString> sentences;
        for (const Kind kind : kinds) {
            const QString sentence = ModelErrors::description(GenerationError(kind, QStringLiteral("scripted")));
            SCOPED_TRACE(sentence.toStdString());
            EXPECT_FALSE(sentence.contains(GenerationError::toString(kind)));
            EXPECT_FALSE(sentence.contains(QStringLiteral("scripted")));
            EXPECT_TRUE(sentence.endsWith(u'.'));
            sentences.insert(sentence);
        }
        EXPECT_EQ(sentences.size(), kinds.size());
    }
    const UiLanguage german(Lang::de);
    EXPECT_EQ(ModelErrors::description(GenerationError(Kind::assetsUnavailable, QStringLiteral("no model file"))),
              QStringLiteral("Das lokale Sprachmodell ist nicht verfügbar: keine Modelldatei gefunden."));
    EXPECT_EQ(ModelErrors::description(std::runtime_error("Datei fehlt")), QStringLiteral("Datei fehlt"));
    EXPECT_EQ(ModelErrors::reason(ModelAvailability::unavailable(ModelAvailability::Reason::failedToLoad, QStringLiteral("/m.gguf"))),
              QStringLiteral("die Modelldatei ließ sich nicht laden"));
    EXPECT_EQ(ModelErrors::reason(ModelAvailability::available()), QString());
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
