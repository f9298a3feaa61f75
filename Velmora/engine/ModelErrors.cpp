#include "engine/ModelErrors.h"

#include "engine/Lang.h"
#include "platform/lm/GenerationError.h"

using namespace Qt::Literals::StringLiterals;

namespace {
using Kind = GenerationError::Kind;

bool hasKind(const std::exception& error, Kind kind) {
    const auto* generation = dynamic_cast<const GenerationError*>(&error);
    return generation && generation->kind() == kind;
}

// The unavailable model names its reason in the error's detail ("failed to load: PATH").
QString unavailable(const GenerationError& error) {
    const QString sentence = Lang::t(u"Das lokale Sprachmodell ist nicht verfügbar"_s,
                                     u"The local language model is not available"_s,
                                     u"Den lokala språkmodellen är inte tillgänglig"_s);
    const std::optional<ModelAvailability::Reason> why = ModelAvailability::fromString(error.detail().section(u": "_s, 0, 0));
    if (!why)
        return sentence + u'.';
    return sentence + u": "_s + ModelErrors::reason(ModelAvailability::unavailable(*why)) + u'.';
}

QString sentenceFor(const GenerationError& error) {
    switch (error.kind()) {
    case Kind::exceededContextWindowSize:
        return Lang::t(u"Das Gespräch passt nicht mehr in das Kontextfenster des Modells."_s,
                       u"The conversation no longer fits into the model's context window."_s,
                       u"Samtalet ryms inte längre i modellens kontextfönster."_s);
    case Kind::guardrailViolation:
        return Lang::t(u"Die Sicherheitsregeln des Modells haben die Anfrage abgelehnt."_s,
                       u"The model's safety rules turned the request down."_s,
                       u"Modellens säkerhetsregler avvisade förfrågan."_s);
    case Kind::refusal:
        return Lang::t(u"Das Modell hat die Antwort verweigert."_s, u"The model declined to answer."_s,
                       u"Modellen avböjde att svara."_s);
    case Kind::decodingFailure:
        return Lang::t(u"Die Antwort des Modells ließ sich nicht lesen."_s, u"The model's answer could not be read."_s,
                       u"Modellens svar gick inte att läsa."_s);
    case Kind::assetsUnavailable:
        return unavailable(error);
    case Kind::unsupportedLanguageOrLocale:
        return Lang::t(u"Das Modell unterstützt diese Sprache nicht."_s, u"The model does not support this language."_s,
                       u"Modellen stöder inte det här språket."_s);
    case Kind::rateLimited:
        return Lang::t(u"Das Modell ist gerade ausgelastet. Versuche es gleich noch einmal."_s,
                       u"The model is busy right now. Try again in a moment."_s,
                       u"Modellen är upptagen just nu. Försök igen om en stund."_s);
    case Kind::concurrentRequests:
        return Lang::t(u"Das Modell beantwortet noch eine andere Anfrage."_s,
                       u"The model is still answering another request."_s,
                       u"Modellen svarar fortfarande på en annan förfrågan."_s);
    }
    return error.description();
}
}

namespace ModelErrors {
bool isGuardrail(const std::exception& error) {
    return hasKind(error, Kind::guardrailViolation);
}

bool isContextOverflow(const std::exception& error) {
    return hasKind(error, Kind::exceededContextWindowSize);
}

QString description(const std::exception& error) {
    if (const auto* generation = dynamic_cast<const GenerationError*>(&error))
        return sentenceFor(*generation);
    return QString::fromUtf8(error.what());
}

QString clause(const std::exception& error) {
    QString text = description(error);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString reason(const ModelAvailability& availability) {
    if (!availability.unavailableReason)
        return {};
    switch (*availability.unavailableReason) {
    case ModelAvailability::Reason::noModelFile:
        return Lang::t(u"keine Modelldatei gefunden"_s, u"no model file found"_s, u"ingen modellfil hittades"_s);
    case ModelAvailability::Reason::failedToLoad:
        return Lang::t(u"die Modelldatei ließ sich nicht laden"_s, u"the model file could not be loaded"_s,
                       u"modellfilen kunde inte läsas in"_s);
    case ModelAvailability::Reason::modelNotReady:
        return Lang::t(u"das Modell wird noch geladen"_s, u"the model is still loading"_s,
                       u"modellen läses fortfarande in"_s);
    }
    return availability.reason();
}
}
