#include "platform/vision/TextRecognizer.h"

#include "platform/vision/TesseractRecognizer.h"

namespace {
std::weak_ptr<TextRecognizer>& installedRecognizer() {
    static std::weak_ptr<TextRecognizer> recognizer;
    return recognizer;
}
}

std::shared_ptr<TextRecognizer> TextRecognizer::series() {
    return shared_from_this();
}

std::shared_ptr<TextRecognizer> TextRecognizer::shared() {
    if (auto installed = installedRecognizer().lock())
        return installed;
    static const auto tesseract = std::make_shared<TesseractRecognizer>();
    return tesseract;
}

void TextRecognizer::install(const std::weak_ptr<TextRecognizer>& recognizer) {
    installedRecognizer() = recognizer;
}
