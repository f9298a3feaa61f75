/*
 * Runs the speech recogniser on recorded sound and collects what it delivers. Sound is appended to
 * a shared request in pieces while a task works on it in another thread, and texts or a failure
 * come back through handlers. Because of that thread the tests wait with a time limit instead of
 * reading results straight after the call. Availability and the choice of model files are checked
 * without any sound.
 */
#include "platform/speech/SpeechRecognizer.h"
#include "support/QtPrinters.h"
#include "support/RecordedMicrophone.h"
#include "support/BrokenSpeechModel.h"

#include <gtest/gtest.h>
#include <future>
#include <mutex>

namespace {
using namespace std::chrono_literals;

// What a recognition delivered, collected from the recogniser's thread.
struct Delivered {
    // Guards `texts`, which the recogniser's thread appends to while the test reads the last one.
    std::mutex lock;
    QStringList texts;
    std::atomic<bool> failed{false};
    std::promise<void> failure;

    // The handlers keep `this`, so the object must outlive the task; the tests declare it before
    // the task for that reason.
    SpeechRecognizer::TextHandler onText() {
        return [this](const QString& text) {
            const std::lock_guard guard(lock);
            texts.append(text);
        };
    }
    SpeechRecognizer::ErrorHandler onError() {
        return [this] {
            failed = true;
            // A promise can be fulfilled only once and throws the second time, so a recognition
            // may report at most one failure here.
            failure.set_value();
        };
    }
    QString last() {
        const std::lock_guard guard(lock);
        return texts.isEmpty() ? QString() : texts.last();
    }
};

// Waits until the recogniser delivers `expected` (it works on its own thread).
bool waitFor(Delivered& delivered, const QString& expected, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Partial texts replace one another as sound comes in, so only the newest is compared; the
        // wait goes on until it is the full sentence.
        if (delivered.last() == expected)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void feed(RecognitionRequest& request, const QByteArray& recording) {
    // `mid` shortens the last piece to what is left, so a recording need not be a multiple of 2048
    // bytes.
    for (qsizetype at = 0; at < recording.size(); at += 2048)
        request.append(recording.mid(at, 2048));
}
}

TEST(SpeechRecognizer, OnlyLanguagesWithAnInstalledModelAreAvailable) {
    EXPECT_TRUE(SpeechRecognizer(QStringLiteral("en-GB")).isAvailable());
    EXPECT_TRUE(SpeechRecognizer(QStringLiteral("en-US")).isAvailable());
    for (const char* tag : {"de-DE", "sv-SE", "fr-FR", "pl-PL"})
        EXPECT_FALSE(SpeechRecognizer(QString::fromUtf8(tag)).isAvailable()) << tag;
    const std::optional<SpeechRecognizer::Model> english =
        SpeechRecognizer::modelFor(QStringLiteral("en-GB"), SpeechRecognizer::defaultModelsFolder());
    ASSERT_TRUE(english);
    // British English is served by the US English model, which is why both tags are available
    // above.
    EXPECT_TRUE(english->acoustic.endsWith(QStringLiteral("/en-us/en-us")));
    EXPECT_TRUE(english->language.endsWith(QStringLiteral("/en-us.lm.bin")));
    EXPECT_TRUE(english->dictionary.endsWith(QStringLiteral("/cmudict-en-us.dict")));
}

TEST(SpeechRecognizer, ARecordingIsRecognisedWhileItComesAndToTheEnd) {
    const QByteArray recording = RecordedMicrophone::testRecording(RecordedMicrophone::goForward());
    ASSERT_FALSE(recording.isEmpty());
    auto request = std::make_shared<RecognitionRequest>();
    Delivered delivered;
    // The recogniser is a temporary that is gone after this line, so the task has to work without
    // it.
    const auto task = SpeechRecognizer(QStringLiteral("en-GB")).recognitionTask(request, delivered.onText(), delivered.onError());
    feed(*request, recording);
    // Marks the end of the sound; the final text is waited for only after this.
    task->finish();
    EXPECT_TRUE(waitFor(delivered, QStringLiteral("go forward ten meters"), 60s)) << delivered.last().toStdString();
    EXPECT_FALSE(delivered.failed);
    // Partial texts came first.
    EXPECT_GT(delivered.texts.size(), 1);
}

TEST(SpeechRecognizer, AModelThatDoesNotLoadReportsAFailure) {
    const BrokenSpeechModel folder;
    const SpeechRecognizer broken(QStringLiteral("en-GB"), folder.path());
    // Being available does not mean that the model loads: this folder passes the check and fails
    // only when a task uses it.
    ASSERT_TRUE(broken.isAvailable());
    auto request = std::make_shared<RecognitionRequest>();
    Delivered delivered;
    const auto task = broken.recognitionTask(request, delivered.onText(), delivered.onError());
    // No sound was fed, so the failure must come from loading the model and not from recognising.
    EXPECT_EQ(delivered.failure.get_future().wait_for(30s), std::future_status::ready);
}
