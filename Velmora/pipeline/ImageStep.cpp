#include "pipeline/ImageStep.h"

#include "documents/ImageMaker.h"
#include "engine/RequestReading.h"

using namespace Qt::Literals::StringLiterals;

namespace ImageStep {

namespace {

// Without a picture the answer says why: no generator here, nothing drawn, or a failure.
QString answerOf(const ImageMaker::Result& result) {
    if (result.notSupported)
        return noGeneratorText();
    if (result.useSheet && result.text.isEmpty())
        return ImageMaker::failedText();
    return result.text;
}

QCoro::Task<StepOutcome> run(ChainInput input, QString subject, ImageCreator::Factory creator) {
    auto making = ImageMaker::make(subject, input.text, input.lang, input.log, creator);
    const ImageMaker::Result result = co_await making;
    StepEnding ending{.text = answerOf(result), .archive = false};
    if (result.png)
        ending.images = {*result.png};
    co_return ending;
}

}

TurnWorkers::Detector detector(ImageCreator::Factory creator) {
    return [creator](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        // A picture asked for in pasted or quoted text is not drawn; the subject is read from
        // the whole message.
        if (!ImageMaker::request(RequestReading::shortRequest(input.text)))
            return std::nullopt;
        const std::optional<QString> subject = ImageMaker::request(input.text);
        if (!subject)
            return std::nullopt;
        return [input, subject = *subject, creator](TurnWorkers::ShowStatus) { return run(input, subject, creator); };
    };
}

QString noGeneratorText() {
    return Lang::t(u"Auf diesem Computer ist kein Bildgenerator installiert, darum kann ich keine Bilder erstellen."_s,
                   u"No image generator is installed on this computer, so I can't create pictures."_s,
                   u"Ingen bildgenerator är installerad på den här datorn, så jag kan inte skapa bilder."_s);
}

}
