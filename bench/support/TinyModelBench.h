#pragma once

#include "platform/lm/LlamaBackend.h"
#include "support/TestTasks.h"

#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

// The tiny random-weight model the language-model benchmarks run on, made when missing.
namespace TinyModelBench {

inline QString modelPath() {
    const QString path = QStringLiteral(VELMORA_TINY_MODEL);
    if (!QFileInfo::exists(path)) {
        QProcess::execute(QStringLiteral(VELMORA_TINY_MODEL_TOOL),
                          {QStringLiteral(VELMORA_LLAMA_SHARE "/ggml-vocab-qwen2.gguf"),
                           QStringLiteral(VELMORA_LLAMA_SHARE "/Qwen-Qwen2.5-7B-Instruct.jinja"), path});
    }
    return path;
}

// Half the cores: the machine runs other work too, and llama-bench gets the same count.
inline std::shared_ptr<LlamaBackend> load() {
    auto backend = std::make_shared<LlamaBackend>(modelPath(), LlamaEngine::Settings{4, 4096, 4});
    LanguageModelBackend::install(backend);
    return backend;
}

// Loads the model into `backend` and runs the registered benchmarks; false when it did not load.
inline bool run(int& argc, char** argv, std::shared_ptr<LlamaBackend>& backend) {
    backend = load();
    if (!TestTasks::wait(backend->prepare()).isAvailable()) {
        std::fprintf(stderr, "the tiny model did not load\n");
        return false;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

}
