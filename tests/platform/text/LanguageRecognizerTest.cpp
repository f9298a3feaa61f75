/*
 * Checks that a recognizer set up with a list of language codes ranks them by probability for a
 * given text. The tests cover the order and sum of the results, the limit on their number, entries
 * it cannot use, texts without words, and prior weights for the languages. The last one builds and
 * asks recognizers on several threads at once.
 */
#include "platform/text/LanguageRecognizer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {
const QStringList threeLanguages{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("sv")};
}

TEST(LanguageRecognizer, GivesRankedProbabilitiesThatSumToOne) {
    const LanguageRecognizer recognizer(threeLanguages);
    const auto hypotheses = recognizer.hypotheses(QStringLiteral("Wie wird das Wetter morgen in Berlin?"), 3);
    ASSERT_EQ(hypotheses.size(), 3u);
    EXPECT_EQ(hypotheses[0].language, QStringLiteral("de"));
    EXPECT_GT(hypotheses[0].probability, 0.9);
    double total = 0;
    for (size_t i = 0; i < hypotheses.size(); ++i) {
        total += hypotheses[i].probability;
        if (i > 0) {
            EXPECT_GE(hypotheses[i - 1].probability, hypotheses[i].probability);
        }
    }
    // The sum is 1 because all three languages were asked for; a smaller limit shortens the list,
    // as the next check shows.
    EXPECT_NEAR(total, 1.0, 1e-9);
    EXPECT_EQ(recognizer.hypotheses(QStringLiteral("Wie wird das Wetter morgen in Berlin?"), 1).size(), 1u);
}

TEST(LanguageRecognizer, AnswersOnlyWithinItsLanguages) {
    // The third entry is no usable language code and is dropped, so asking for three gives two.
    // The question is English, yet the answer has to come from German and Swedish.
    const LanguageRecognizer germanOrSwedish({QStringLiteral("de"), QStringLiteral("sv"), QStringLiteral("xx/../en")});
    const auto hypotheses = germanOrSwedish.hypotheses(QStringLiteral("What is the capital of France?"), 3);
    ASSERT_EQ(hypotheses.size(), 2u);
    for (const auto& hypothesis : hypotheses) EXPECT_NE(hypothesis.language, QStringLiteral("en"));
    // With no usable language left the result is empty, not an error.
    EXPECT_TRUE(LanguageRecognizer({QStringLiteral("fr")}).hypotheses(QStringLiteral("Bonjour à tous"), 3).empty());
}

TEST(LanguageRecognizer, TextWithoutWordsGivesNoHypothesis) {
    const LanguageRecognizer recognizer(threeLanguages);
    for (const char* text : {"", "  ", "123 456", "?!", "🙂🙂"})
        EXPECT_TRUE(recognizer.hypotheses(QString::fromUtf8(text), 3).empty()) << text;
}

TEST(LanguageRecognizer, PriorsTipAnUndecidedText) {
    const QString undecided = QStringLiteral("Okay");
    // Gives one language 0.9 and leaves the others at 0.05, so the weights sum to 1. Since "Okay"
    // hardly favours a language, the weights decide which comes first.
    const auto favour = [&](const char* language) {
        QHash<QString, double> priors{{QStringLiteral("de"), 0.05}, {QStringLiteral("en"), 0.05}, {QStringLiteral("sv"), 0.05}};
        priors[QString::fromUtf8(language)] = 0.9;
        return LanguageRecognizer(threeLanguages, priors).hypotheses(undecided, 1).front().language;
    };
    EXPECT_EQ(favour("de"), QStringLiteral("de"));
    EXPECT_EQ(favour("en"), QStringLiteral("en"));
    EXPECT_EQ(favour("sv"), QStringLiteral("sv"));
}

TEST(LanguageRecognizer, ManyThreadsAtOnceAgreeWithOneThread) {
    const QStringList texts{QStringLiteral("Ich habe heute keine Zeit."), QStringLiteral("I don't have time today."),
                            QStringLiteral("Jag har inte tid idag.")};
    std::vector<std::thread> threads;
    std::atomic<int> agreed{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 30; ++i) {
                // Built anew in each round, so setting up overlaps between threads as well as
                // asking.
                const LanguageRecognizer recognizer(threeLanguages);
                const auto best = recognizer.hypotheses(texts[i % 3], 1);
                // Texts and language codes stand in the same order, so one index picks both. Hits
                // go into an atomic counter, and the check waits until the threads have been
                // joined.
                if (!best.empty() && best[0].language == threeLanguages[i % 3]) ++agreed;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads times 30 rounds.
    EXPECT_EQ(agreed.load(), 120);
}
