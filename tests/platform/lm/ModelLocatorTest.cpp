/*
 * Checks where the model file and its projector are looked for, and what a caller gets when there
 * is none. The locator reads settings, an environment variable and the models folder, all of which
 * outlast a single test, so the fixture clears them after each one. The placeholder files are
 * empty, as these lookups go by name and place.
 */
#include "platform/lm/LanguageModelBackend.h"
#include "platform/lm/ModelLocator.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {
// Creates an empty file along with its parent folders. The assertion is fatal only to this helper;
// the calling test carries on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class ModelLocatorTest : public ::testing::Test {
protected:
    void TearDown() override {
        QSettings().remove("modelPath");
        QSettings().remove("projectorPath");
        qunsetenv("VELMORA_MODEL");
        // Removes the whole folder, so the next test starts from the state in which no model is
        // found.
        QDir(ModelLocator::modelsFolder()).removeRecursively();
    }
};
}

// Adds the sources from weakest to strongest and leaves the weaker ones in place, so each step
// shows one overriding another.
TEST_F(ModelLocatorTest, SettingBeatsEnvironmentBeatsModelsFolder) {
    EXPECT_EQ(ModelLocator::modelPath(), std::nullopt);

    const QString folder = ModelLocator::modelsFolder();
    EXPECT_EQ(folder, TestEnvironment::home() + "/.local/share/Velmora/models");
    // Created in reverse order so that the name, not the creation time, decides. The text file
    // would sort first but has the wrong ending.
    touch(folder + "/b-model.gguf");
    touch(folder + "/a-model.gguf");
    touch(folder + "/0-notes.txt");
    EXPECT_EQ(ModelLocator::modelPath(), folder + "/a-model.gguf");

    // The test does not create this file: a path named explicitly is returned without a check that
    // it exists.
    qputenv("VELMORA_MODEL", "/models/from-env.gguf");
    EXPECT_EQ(ModelLocator::modelPath(), "/models/from-env.gguf");

    QSettings().setValue("modelPath", "/models/from-settings.gguf");
    EXPECT_EQ(ModelLocator::modelPath(), "/models/from-settings.gguf");
}

TEST_F(ModelLocatorTest, MissingFileMakesAnUnavailableModelThatSaysWhy) {
    // A missing file still gives a backend object, one that carries the reason, so callers have no
    // null to handle.
    const auto backend = LanguageModelBackend::forModelFile(TestEnvironment::home() + "/none.gguf");
    LanguageModelBackend::install(backend);
    const SystemLanguageModel model = SystemLanguageModel::defaultModel();
    EXPECT_FALSE(model.availability().isAvailable());
    EXPECT_EQ(model.availability().reason(), "no model file");
    EXPECT_EQ(LanguageModelBackend::forModelFile(std::nullopt)->availability().reason(), "no model file");

    // Opening a session on an unavailable model succeeds; the error comes with the first request.
    LanguageModelSession session(model, {}, "");
    try {
        TestTasks::wait(session.respond("Hallo"));
        ADD_FAILURE() << "an unavailable model answered";
    } catch (const GenerationError& error) {
        EXPECT_EQ(error.kind(), GenerationError::Kind::assetsUnavailable);
    }
}

TEST_F(ModelLocatorTest, ProjectorBesideTheModelUnlessTheSettingNamesOne) {
    const QString folder = ModelLocator::modelsFolder();
    const QString model = folder + "/x-model.gguf";
    touch(model);
    EXPECT_EQ(ModelLocator::projectorPath(model), std::nullopt);

    // Projectors sort before the model by name, yet are never taken for the model.
    touch(folder + "/mmproj-b.gguf");
    touch(folder + "/mmproj-a.gguf");
    ASSERT_EQ(ModelLocator::modelPath(), model);
    EXPECT_EQ(ModelLocator::projectorPath(model), folder + "/mmproj-a.gguf");
    // Only the folder of the given model counts; the projectors in the models folder are not
    // offered to a model kept elsewhere.
    EXPECT_EQ(ModelLocator::projectorPath("/elsewhere/model.gguf"), std::nullopt);

    // The setting wins although a projector still lies beside the model.
    QSettings().setValue("projectorPath", "/models/vision.gguf");
    EXPECT_EQ(ModelLocator::projectorPath(model), "/models/vision.gguf");
}

TEST_F(ModelLocatorTest, AFolderOfOnlyProjectorsHasNoModel) {
    touch(ModelLocator::modelsFolder() + "/mmproj-a.gguf");
    EXPECT_EQ(ModelLocator::modelPath(), std::nullopt);
}
