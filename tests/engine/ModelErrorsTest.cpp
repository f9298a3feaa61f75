/*
 * Checks how errors of the language model are sorted, worded for the user and answered with a
 * second attempt. Sorting goes by the kind stored in the error, wording by that kind and the
 * interface language, with the attachments added for an overflow. The retries keep state: one
 * TurnRetries object hands out each remedy a single time, so the order of the calls matters in its
 * test.
 */
#include "engine/ChatModel.h"
#include "engine/ModelErrors.h"
#include "engine/TurnRetries.h"
#include "platform/lm/GenerationError.h"

#include "support/UiLanguage.h"

#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {
using Kind = GenerationError::Kind;
}

TEST(ModelErrors, TellGuardrailAndOverflowApartByKindAlone) {
    struct Case {
        const char* what;
        // Held by pointer to the base class, so that one table can mix error types without slicing
        // off the kind.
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
        // ChatModel has to give the same answers as ModelErrors, so both are asked about each
        // error.
        EXPECT_EQ(ChatModel::isGuardrail(*c.error), c.guardrail) << c.what;
        EXPECT_EQ(ChatModel::isContextOverflow(*c.error), c.overflow) << c.what;
    }
}

// The user reads the error: every kind has its own sentence in each language, and none shows
// the kind's programmer name or mixes in English.
TEST(ModelErrors, EveryKindIsDescribedInTheInterfaceLanguage) {
    // Written out by hand: a kind added to the enum is covered only once it is listed here too.
    const QList<Kind> kinds{Kind::exceededContextWindowSize, Kind::guardrailViolation, Kind::refusal,
                            Kind::decodingFailure,           Kind::assetsUnavailable,  Kind::unsupportedLanguageOrLocale,
                            Kind::rateLimited,               Kind::concurrentRequests};
    for (const Lang lang : {Lang::de, Lang::en, Lang::sv}) {
        const UiLanguage language(lang);
        QSet<QString> sentences;
        for (const Kind kind : kinds) {
            // The detail text is passed in so that the checks below can tell whether it leaks into
            // the sentence.
            const QString sentence = ModelErrors::description(GenerationError(kind, QStringLiteral("scripted")));
            SCOPED_TRACE(sentence.toStdString());
            EXPECT_FALSE(sentence.contains(GenerationError::toString(kind)));
            EXPECT_FALSE(sentence.contains(QStringLiteral("scripted")));
            EXPECT_TRUE(sentence.endsWith(u'.'));
            sentences.insert(sentence);
        }
        // The set merges equal sentences, so two kinds that share one would leave it smaller than
        // the list of 8.
        EXPECT_EQ(sentences.size(), kinds.size());
    }
    const UiLanguage german(Lang::de);
    // The detail is not quoted, but this one brings out the cause in the interface language.
    EXPECT_EQ(ModelErrors::description(GenerationError(Kind::assetsUnavailable, QStringLiteral("no model file"))),
              QStringLiteral("Das lokale Sprachmodell ist nicht verfügbar: keine Modelldatei gefunden."));
    // An error of another type has no kind to word, so its own message is shown as it stands.
    EXPECT_EQ(ModelErrors::description(std::runtime_error("Datei fehlt")), QStringLiteral("Datei fehlt"));
    // A reason is a fragment to be put into a sentence: lower case, no full stop, and without the
    // path from the detail.
    EXPECT_EQ(ModelErrors::reason(ModelAvailability::unavailable(ModelAvailability::Reason::failedToLoad, QStringLiteral("/m.gguf"))),
              QStringLiteral("die Modelldatei ließ sich nicht laden"));
    EXPECT_EQ(ModelErrors::reason(ModelAvailability::available()), QString());
}

// Too many attachments ended with the bare overflow sentence: it now goes on with the files
// that take the room, largest first, and what helps.
TEST(ModelErrors, AnOverflowWithAttachmentsNamesTheLargestAndSaysThatFewerHelp) {
    const auto file = [](const char* name, qsizetype characters) {
        return ChatAttachment{.name = QString::fromUtf8(name), .text = QString(characters, u'x')};
    };
    struct Case {
        Lang ui;
        QList<ChatAttachment> attachments;
        QString said;
    };
    // Shares are rounded parts of the attached text: of 10200 characters, 6000 are 59%, 3000 are
    // 29% and 1000 are 10%; the file of 200 is not named. A single attachment gets no percentage,
    // and without attachments the bare sentence is left.
    const Case cases[] = {
        {Lang::de,
         {file("notiz.txt", 200), file("vertrag.pdf", 6000), file("preise.csv", 1000), file("angebot.docx", 3000)},
         u"Das Gespräch passt nicht mehr in das Kontextfenster des Modells. Den meisten Platz brauchen die Anhänge "
         u"vertrag.pdf (59\u00a0%), angebot.docx (29\u00a0%) und preise.csv (10\u00a0%). Ohne einen davon passt es "
         u"eher: Sende die Frage noch einmal mit weniger Anhängen."_s},
        {Lang::en, {file("b.txt", 1000), file("a.pdf", 3000)},
         u"The conversation no longer fits into the model's context window. Most of the room is taken by the "
         u"attachments a.pdf (75%) and b.txt (25%). Without one of them, it is more likely to fit: send the question "
         u"again with fewer attachments."_s},
        {Lang::sv, {file("bok.pdf", 5500)},
         u"Samtalet ryms inte längre i modellens kontextfönster. Mest plats tar bilagan bok.pdf. Utan den får det "
         u"lättare plats: skicka frågan igen utan den."_s},
        {Lang::de, {}, u"Das Gespräch passt nicht mehr in das Kontextfenster des Modells."_s},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.ui);
        const QString said = ModelErrors::overflowWith(c.attachments);
        EXPECT_EQ(said, c.said);
        // The longer text has to open with the plain overflow sentence, so the two can't drift
        // apart.
        EXPECT_TRUE(said.startsWith(ModelErrors::description(GenerationError(Kind::exceededContextWindowSize))));
    }
}

TEST(TurnRetries, EachKindOnceAndNothingForOtherErrors) {
    TurnRetries retries;
    const GenerationError guardrail(Kind::guardrailViolation);
    const GenerationError overflow(Kind::exceededContextWindowSize);

    // An error without a remedy returns nothing and uses nothing up: both remedies are still there
    // afterwards.
    EXPECT_EQ(retries.take(GenerationError(Kind::decodingFailure)), std::nullopt);
    EXPECT_EQ(retries.take(guardrail), TurnRetries::Kind::permissiveModel);
    EXPECT_EQ(retries.take(overflow), TurnRetries::Kind::condensedConversation);
    EXPECT_EQ(retries.take(guardrail), std::nullopt);
    EXPECT_EQ(retries.take(overflow), std::nullopt);
    // A new object starts with both remedies again.
    EXPECT_EQ(TurnRetries().take(overflow), TurnRetries::Kind::condensedConversation);
}
