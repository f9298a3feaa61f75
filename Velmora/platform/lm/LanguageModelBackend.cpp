/*
 * Picks the backend that the process's sessions run on and stops the live ones at exit. shared()
 * prefers an installed backend while it lives, otherwise the chosen one, which its first call
 * builds from the environment or the located model file. reload() puts a fresh choice in its place
 * and remembers the old one weakly, so stopAll() still reaches it while sessions use it.
 * chosenLock guards both the chosen backend and the list of replaced ones.
 */
#include "platform/lm/LanguageModelBackend.h"

#include "platform/lm/LlamaBackend.h"
#include "platform/lm/ModelLocator.h"
#include "platform/lm/ScriptedModel.h"
#include "platform/lm/UnavailableBackend.h"

#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <algorithm>
#include <atomic>
#include <vector>

namespace {
// Held weakly, so whoever installs a backend owns it; once it is gone, shared() falls back to the
// chosen one.
std::weak_ptr<LanguageModelBackend>& installedBackend() {
    static std::weak_ptr<LanguageModelBackend> backend;
    return backend;
}

// VELMORA_LM_BACKEND=scripted answers from the script file in VELMORA_LM_SCRIPT, so the
// app can run as a process against a known model in tests.
std::shared_ptr<LanguageModelBackend> scriptedFromEnvironment() {
    try {
        auto model = ScriptedModel::fromScriptFile(qEnvironmentVariable("VELMORA_LM_SCRIPT"));
        model->setCallLog(qEnvironmentVariable("VELMORA_LM_CALLS"));
        return model;
    } catch (const std::runtime_error& error) {
        // A script that fails to load becomes a backend that reports the reason, so shared() still
        // has something to return.
        return std::make_shared<UnavailableBackend>(ModelAvailability::unavailable(
            ModelAvailability::Reason::failedToLoad, QString::fromStdString(error.what())));
    }
}

// Read when forModelFile() fills the settings, so setting it later does not change a backend
// already built.
std::atomic<bool> oneRequest{false};

std::shared_ptr<LanguageModelBackend> chooseBackend() {
    if (qEnvironmentVariable("VELMORA_LM_BACKEND") == QLatin1String("scripted")) {
        return scriptedFromEnvironment();
    }
    return LanguageModelBackend::forModelFile(ModelLocator::modelPath());
}
}

std::shared_ptr<LanguageModelBackend> LanguageModelBackend::forModelFile(const std::optional<QString>& path) {
    if (!path || !QFileInfo(*path).isFile()) {
        return std::make_shared<UnavailableBackend>(
            ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile, path.value_or(QString())));
    }
    LlamaEngine::Settings settings;
    // Our own setting: threads a reply may use; absent or 0 lets each reply take the idle processors.
    settings.threads = std::max(QSettings().value(QStringLiteral("threads")).toInt(), 0);
    settings.projectorPath = ModelLocator::projectorPath(*path).value_or(QString());
    if (oneRequest) {
        settings.slotCount = 1;
    }
    return std::make_shared<LlamaBackend>(*path, settings);
}

void LanguageModelBackend::answerOneRequest() {
    oneRequest = true;
}

namespace {
QMutex chosenLock;

std::shared_ptr<LanguageModelBackend>& chosenBackend() {
    static std::shared_ptr<LanguageModelBackend> chosen;
    return chosen;
}

// Those a reload replaced live on while sessions opened on them do.
std::vector<std::weak_ptr<LanguageModelBackend>>& replacedBackends() {
    static std::vector<std::weak_ptr<LanguageModelBackend>> replaced;
    return replaced;
}
}

std::shared_ptr<LanguageModelBackend> LanguageModelBackend::shared() {
    if (auto installed = installedBackend().lock()) {
        return installed;
    }
    // Held while choosing, so two first callers cannot each build a backend.
    const QMutexLocker locker(&chosenLock);
    if (!chosenBackend()) {
        chosenBackend() = chooseBackend();
    }
    return chosenBackend();
}

void LanguageModelBackend::reload() {
    // After the swap this holds the old backend. It is declared before the locker and so destroyed
    // after it: if this was the last reference, a destructor that waits for the model thread runs
    // with the lock released.
    auto chosen = chooseBackend();
    const QMutexLocker locker(&chosenLock);
    // Sessions still holding the old backend keep it alive until they close.
    chosenBackend().swap(chosen);
    // Null when reload() comes before anything was chosen.
    if (chosen) {
        replacedBackends().push_back(chosen);
    }
}

bool LanguageModelBackend::stopAll(QDeadlineTimer deadline) {
    // Strong references, so the waiting below can run without the lock.
    std::vector<std::shared_ptr<LanguageModelBackend>> alive;
    {
        const QMutexLocker locker(&chosenLock);
        for (const auto& replaced : replacedBackends()) {
            if (auto backend = replaced.lock()) {
                alive.push_back(std::move(backend));
            }
        }
        if (chosenBackend()) {
            alive.push_back(chosenBackend());
        }
    }
    if (auto installed = installedBackend().lock()) {
        alive.push_back(std::move(installed));
    }
    // All are told at once, so they stop side by side.
    for (const auto& backend : alive) {
        backend->stop(QDeadlineTimer(0));
    }
    bool stopped = true;
    for (const auto& backend : alive) {
        // stop() stands first so that an earlier failure does not skip the call. The deadline is
        // one point in time for all: of 3 s, a first backend taking 2 s leaves 1 s for the next.
        stopped = backend->stop(deadline) && stopped;
    }
    return stopped;
}

void LanguageModelBackend::install(const std::weak_ptr<LanguageModelBackend>& backend) {
    installedBackend() = backend;
}
