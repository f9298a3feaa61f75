#pragma once

#include "platform/lm/LlamaBackend.h"

#include <QFileInfo>
#include <QProcess>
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

inline std::shared_ptr<LlamaBackend> load() {
    auto backend = std::make_shared<LlamaBackend>(modelPath(), LlamaEngine::Settings{4, 4096, 4});
    LanguageModelBackend::install(backend);
    return backend;
}

}
