/*
 * Decides which recognizer the process reads images with, and makes the Tesseract one through a
 * factory function looked up in a separate module. shared() prefers an installed recognizer and
 * otherwise creates the default on first use, keeping it from then on.
 */
#include "platform/vision/TextRecognizer.h"

#include "platform/process/ModuleLoader.h"

namespace {
const QString moduleName = QStringLiteral("velmora-text-recognition");
using Factory = TextRecognizer* (*)(const QStringList& languages);

// Without the recognition module, as without language data.
class NothingRecognized final : public TextRecognizer {
public:
    QCoro::Task<QString> recognize(QImage) override { co_return QString(); }
};

// Held weakly, so installing keeps nothing alive: once the last owner lets go, shared() falls back
// to the default.
std::weak_ptr<TextRecognizer>& installedRecognizer() {
    static std::weak_ptr<TextRecognizer> recognizer;
    return recognizer;
}

const std::shared_ptr<TextRecognizer>& defaultRecognizer() {
    static const std::shared_ptr<TextRecognizer> tesseract = TextRecognizer::tesseract();
    return tesseract;
}
}

std::shared_ptr<TextRecognizer> TextRecognizer::shared() {
    if (auto installed = installedRecognizer().lock())
        return installed;
    return defaultRecognizer();
}

void TextRecognizer::install(const std::weak_ptr<TextRecognizer>& recognizer) {
    installedRecognizer() = recognizer;
}

std::shared_ptr<TextRecognizer> TextRecognizer::tesseract(const QStringList& languages) {
    const auto make = ModuleLoader::factory<Factory>(moduleName, "velmoraTextRecognizer");
    if (!make)
        return std::make_shared<NothingRecognized>();
    return std::shared_ptr<TextRecognizer>(make(languages));
}

// Every Tesseract recognizer runs on the module's one recognition thread.
bool TextRecognizer::allFinishedBy(QDeadlineTimer deadline) {
    // The module is asked about first, since defaultRecognizer() could otherwise load it merely to
    // learn that nothing is running.
    return !ModuleLoader::isLoaded(moduleName) || defaultRecognizer()->finishedBy(deadline);
}
