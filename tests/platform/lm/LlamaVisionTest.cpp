/*
 * Runs a tiny vision model end to end, from finding its projector to answering a question about a
 * picture. Tests load a backend through the model folder or directly, and the folder's helper
 * prepares it and installs it as the shared backend. The picture questions then go through the
 * default system model, so they reach whichever backend was installed last. Greedy sampling with a
 * small token limit makes answers comparable, and the backend's statistics of its last request
 * show how much of the prompt a picture took.
 */
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/lm/LlamaBackend.h"
#include "support/ScratchFolder.h"
#include "support/TestPhotos.h"
#include "support/TestTasks.h"

#include "platform/lm/ModelLocator.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

namespace {
// Greedy sampling takes the likeliest token at each step, so two equal prompts can be compared by
// their answers; the token limit keeps a run short.
GenerationOptions shortGreedy(int tokens) {
    GenerationOptions options = GenerationOptions::greedySampling();
    options.maximumResponseTokens = tokens;
    return options;
}

// Draws a checkerboard of 4x4 pixel squares, 8 to a side, and returns it as PNG bytes. Different
// colours give pictures that differ only in colour, not in size or pattern.
QByteArray stripes(Qt::GlobalColor first, Qt::GlobalColor second) {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The integer divisions give the square's column and row: pixel (5, 0) gives 1 + 0,
            // odd, so the first colour; pixel (5, 4) gives 1 + 1, even, so the second.
            image.setPixelColor(x, y, (x / 4 + y / 4) % 2 ? QColor(first) : QColor(second));
        }
    }
    return TestPhotos::png(image);
}

// The tiny model in a folder of its own, the way a user keeps a model and its projector.
class ModelFolder {
public:
    // The folder member is already constructed when this body runs, although it is declared last,
    // so model() can be used here.
    ModelFolder() { QFile::link(QStringLiteral(VELMORA_TINY_MODEL), model()); }
    QString path(const QString& name) const { return m_folder.path(name); }
    QString model() const { return path("tiny.gguf"); }
    // Kept out of the constructor so that a test can first load the model with no projector beside
    // it.
    void addProjector(const QString& name) const { QFile::link(QStringLiteral(VELMORA_TINY_PROJECTOR), m_folder.path(name)); }
    void write(const QString& name, const QByteArray& bytes) const { m_folder.write(name, bytes); }

    // As the app finds it: the projector is looked up beside the model.
    std::shared_ptr<LlamaBackend> found() const {
        // The cast gives null when the factory returns another kind of backend; ready() records
        // that as a failure and passes the null on for the test to assert.
        return ready(std::dynamic_pointer_cast<LlamaBackend>(LanguageModelBackend::forModelFile(model())));
    }
    // With few threads and a small window, so decoding stays quick on a busy machine.
    std::shared_ptr<LlamaBackend> loadWith(const QString& projector) const {
        // The projector is handed over explicitly, so this path depends on neither the folder's
        // contents nor the setting. An empty string loads the model without one.
        return ready(std::make_shared<LlamaBackend>(model(), LlamaEngine::Settings{2, 512, 2, projector}));
    }

private:
    // Waits for loading to finish before installing, so no question reaches a half-loaded model.
    // Its checks are not fatal: a backend that failed to load is still installed and returned,
    // which is why callers assert on what they need.
    static std::shared_ptr<LlamaBackend> ready(std::shared_ptr<LlamaBackend> backend) {
        EXPECT_TRUE(backend);
        if (backend) {
            EXPECT_TRUE(TestTasks::wait(backend->prepare()).isAvailable()) << backend->availability().detail.toStdString();
            LanguageModelBackend::install(backend);
        }
        return backend;
    }

    ScratchFolder m_folder;
};

// The model file of the README's command to try the tiny model, with the repository's
// build/ standing for this build's folder; empty when the README has no such command.
QString readmesTinyModel() {
    QFile readme(QStringLiteral(VELMORA_TEST_FIXTURES "/../../README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    // The raw string needs its own delimiter because the pattern itself contains a closing
    // parenthesis followed by a quote. The group captures what follows build/, so
    // "$PWD/build/a/b.gguf" yields a/b.gguf.
    const QRegularExpression command(QStringLiteral(R"re(VELMORA_MODEL="\$PWD/build/([^"]+)" \./scripts/run)re"));
    const QRegularExpressionMatch found = command.match(QString::fromUtf8(readme.readAll()));
    return found.hasMatch() ? QStringLiteral(VELMORA_BINARY_DIR "/") + found.captured(1) : QString();
}

// A file session that was shown pictures, as the chat continues it, asked about them.
QString askAbout(const QList<QByteArray>& images) {
    // The pictures sit in an earlier prompt of the transcript, not in the question. A new session
    // for each call keeps one answer from influencing the next.
    Transcript transcript;
    transcript.entries.append(TranscriptEntry::instructions("Beantworte Fragen zu Dateien."));
    TranscriptEntry shown = TranscriptEntry::prompt("Angehängte Bilder: bild.png");
    shown.images = images;
    transcript.entries.append(shown);
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, transcript);
    return TestTasks::wait(session.respond("Was ist auf dem Bild?", shortGreedy(8)));
}

class LlamaVision : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so a missing model shows up here and not
        // as a puzzling load error.
        ASSERT_TRUE(QFileInfo(QStringLiteral(VELMORA_TINY_MODEL)).isFile());
        ASSERT_TRUE(QFileInfo(QStringLiteral(VELMORA_TINY_PROJECTOR)).isFile());
    }
    // Settings outlive a test, and a leftover projector path would give the next test's model a
    // projector it should not have.
    void TearDown() override { QSettings().remove("projectorPath"); }
    ModelFolder folder;
};
}

TEST_F(LlamaVision, TheProjectorIsFoundBesideTheModelOrThroughTheSetting) {
    const auto alone = folder.found();
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->supportsImages());
    EXPECT_FALSE(SystemLanguageModel::defaultModel().supportsImages());

    // The folder still holds no projector at this point, so only the setting can supply one.
    QSettings().setValue("projectorPath", QStringLiteral(VELMORA_TINY_PROJECTOR));
    const auto throughSetting = folder.found();
    ASSERT_TRUE(throughSetting);
    EXPECT_TRUE(throughSetting->supportsImages());
    // Removed before the projector joins the model, so that the last part can succeed only by
    // looking in the folder.
    QSettings().remove("projectorPath");

    folder.addProjector("mmproj-tiny.gguf");
    const auto backend = folder.found();
    ASSERT_TRUE(backend);
    EXPECT_TRUE(backend->supportsImages()) << backend->imageError().toStdString();
    EXPECT_TRUE(SystemLanguageModel::defaultModel().supportsImages());
}

TEST_F(LlamaVision, TheReadmesTinyModelCommandShowsPicturesToTheModel) {
    const QString model = readmesTinyModel();
    ASSERT_FALSE(model.isEmpty()) << "the README names no tiny model to run";
    qputenv("VELMORA_MODEL", model.toUtf8());
    const std::optional<QString> located = ModelLocator::modelPath();
    // Unset before the first assertion on the result, since a fatal one would leave the variable
    // behind for later tests.
    qunsetenv("VELMORA_MODEL");
    ASSERT_EQ(located, model);
    EXPECT_EQ(ModelLocator::projectorPath(model), QStringLiteral(VELMORA_TINY_PROJECTOR));

    const auto backend = std::dynamic_pointer_cast<LlamaBackend>(LanguageModelBackend::forModelFile(*located));
    ASSERT_TRUE(backend);
    EXPECT_TRUE(TestTasks::wait(backend->prepare()).isAvailable()) << backend->availability().detail.toStdString();
    EXPECT_TRUE(backend->supportsImages()) << backend->imageError().toStdString();
}

TEST_F(LlamaVision, TheModelAnswersAboutWhatThePictureShows) {
    const auto backend = folder.loadWith(QStringLiteral(VELMORA_TINY_PROJECTOR));
    ASSERT_TRUE(backend);
    ASSERT_TRUE(backend->supportsImages()) << backend->imageError().toStdString();

    const QString textOnly = askAbout({});
    // The statistics cover the last request only, so they are read before the next question
    // replaces them.
    const int textTokens = backend->lastStats().promptTokens;
    const QString blackWhite = askAbout({stripes(Qt::black, Qt::white)});
    const LlamaStepStats withPicture = backend->lastStats();
    // The 32x32 picture in 8x8 patches takes 16 positions of the prompt, besides its marker's line.
    EXPECT_GE(withPicture.promptTokens, textTokens + 16);
    EXPECT_GT(withPicture.generatedTokens, 0);

    // The answer depends on what the picture shows, and the same picture answers alike.
    const QString redBlue = askAbout({stripes(Qt::red, Qt::blue)});
    EXPECT_NE(redBlue, blackWhite);
    // Asked again after another picture, so this also shows that nothing of the red and blue one
    // lingers.
    EXPECT_EQ(askAbout({stripes(Qt::black, Qt::white)}), blackWhite);
    EXPECT_NE(blackWhite, textOnly);

    // Two pictures in one prompt are both evaluated.
    askAbout({stripes(Qt::black, Qt::white), stripes(Qt::red, Qt::blue)});
    EXPECT_GE(backend->lastStats().promptTokens, withPicture.promptTokens + 16);
}

TEST_F(LlamaVision, WithoutAProjectorPicturesStayUnseen) {
    const auto backend = folder.loadWith({});
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->supportsImages());
    // Having no projector is a normal state and not an error; only one that was named and failed
    // to load leaves a message.
    EXPECT_TRUE(backend->imageError().isEmpty());

    // The picture is left out silently: the answer and the prompt's length both equal those of a
    // question without pictures.
    const QString blind = askAbout({stripes(Qt::black, Qt::white)});
    const int withPicture = backend->lastStats().promptTokens;
    EXPECT_EQ(askAbout({}), blind);
    EXPECT_EQ(backend->lastStats().promptTokens, withPicture);
}

TEST_F(LlamaVision, ABrokenProjectorLeavesAWorkingTextModel) {
    // Begins with the letters of the GGUF magic, but what follows is plain text.
    folder.write("mmproj-broken.gguf", "GGUF but not really a projector");
    const auto backend = folder.loadWith(folder.path("mmproj-broken.gguf"));
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->supportsImages());
    // The message has to name the file, since the model itself loads and nothing else tells the
    // user why pictures are ignored.
    EXPECT_TRUE(backend->imageError().contains("mmproj-broken.gguf")) << backend->imageError().toStdString();
    EXPECT_FALSE(askAbout({stripes(Qt::black, Qt::white)}).isEmpty());
}

TEST_F(LlamaVision, AnUnreadablePictureFailsTheRequest) {
    ASSERT_TRUE(folder.loadWith(QStringLiteral(VELMORA_TINY_PROJECTOR)));
    // With a projector loaded, bytes that do not decode raise an error instead of falling back to
    // a text-only answer.
    EXPECT_THROW(askAbout({QByteArray("not a picture")}), GenerationError);
}
