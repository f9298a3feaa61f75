#pragma once

#include "platform/lm/LlamaBackend.h"
#include "support/TestTasks.h"

#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>

// The random-weight models the language-model benchmarks run on, made when missing: the tiny
// one of the tests, and a large one (about 315M parameters) whose step is a real model's.
namespace TinyModelBench {

// Half the cores: the machine runs other work too, and llama-bench gets the same count.
constexpr int threads = 4;

inline QString randomModel(const QString& path, const QString& size) {
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "writing the %s random model to %s\n", qPrintable(size), qPrintable(path));
        QProcess::execute(QStringLiteral(VELMORA_TINY_MODEL_TOOL),
                          {QStringLiteral("--size"), size, QStringLiteral(VELMORA_LLAMA_SHARE "/ggml-vocab-qwen2.gguf"),
                           QStringLiteral(VELMORA_LLAMA_SHARE "/Qwen-Qwen2.5-7B-Instruct.jinja"), path});
    }
    return path;
}

inline QString modelPath() {
    return randomModel(QStringLiteral(VELMORA_TINY_MODEL), QStringLiteral("tiny"));
}

inline QString largeModelPath() {
    return randomModel(QStringLiteral(VELMORA_LARGE_MODEL), QStringLiteral("large"));
}

// The model at `path` as the process's backend, loaded; null when it did not load.
inline std::shared_ptr<LlamaBackend> load(const QString& path, const LlamaEngine::Settings& settings) {
    auto backend = std::make_shared<LlamaBackend>(path, settings);
    LanguageModelBackend::install(backend);
    if (!TestTasks::wait(backend->prepare()).isAvailable()) {
        std::fprintf(stderr, "the model %s did not load\n", qPrintable(path));
        return nullptr;
    }
    return backend;
}

// A thread count of 0 lets each reply take the idle processors. With the app's slots: four sessions of 4096 tokens.
inline std::shared_ptr<LlamaBackend> load(const QString& path, int threadCount = threads) {
    return load(path, LlamaEngine::Settings{4, 4096, threadCount});
}

// Whether the command line asks for the model of this name ("tiny", "large"); all when it names none.
inline bool chosen(const QStringList& arguments, const char* name) {
    const QStringList names{QStringLiteral("tiny"), QStringLiteral("large")};
    const bool anyNamed = std::any_of(arguments.begin(), arguments.end(), [&](const QString& a) { return names.contains(a); });
    return !anyNamed || arguments.contains(QString::fromLatin1(name).section(u' ', 0, 0));
}

// Loads the tiny model into `backend` and runs the registered benchmarks; false when it did not load.
inline bool run(int& argc, char** argv, std::shared_ptr<LlamaBackend>& backend) {
    backend = load(modelPath());
    if (!backend) {
        return false;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

}
