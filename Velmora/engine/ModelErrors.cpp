/*
 * Turns a failure of the model into text for the user. Callers pass a std::exception; a
 * dynamic_cast tells whether it is a GenerationError, whose kind then picks the sentence, while
 * other errors show their own text. description() is what clause() trims, and overflowWith() adds
 * the largest attachments to the same overflow sentence. The sentence for an unavailable model
 * gets its second half from reason().
 */
#include "engine/ModelErrors.h"

#include "engine/Lang.h"
#include "platform/lm/GenerationError.h"

using namespace Qt::Literals::StringLiterals;

namespace {
using Kind = GenerationError::Kind;

// The pointer form of the cast gives null for an error of another type instead of throwing, so a
// foreign exception just yields false.
bool hasKind(const std::exception& error, Kind kind) {
    const auto* generation = dynamic_cast<const GenerationError*>(&error);
    return generation && generation->kind() == kind;
}

// The unavailable model names its reason in the error's detail ("failed to load: PATH").
QString unavailable(const GenerationError& error) {
    const QString sentence = Lang::t(u"Das lokale Sprachmodell ist nicht verfügbar"_s,
                                     u"The local language model is not available"_s,
                                     u"Den lokala språkmodellen är inte tillgänglig"_s);
    // Only the part before the first ": " is looked up: "failed to load: /models/a: b" gives
    // "failed to load". A detail without that separator is looked up whole.
    const std::optional<ModelAvailability::Reason> why = ModelAvailability::fromString(error.detail().section(u": "_s, 0, 0));
    // An unknown reason ends the sentence here, and the detail, which may hold a path, is not
    // shown.
    if (!why)
        return sentence + u'.';
    // The phrases in reason() carry no full stop, hence the one added here: "The local language
    // model is not available: no model file found."
    return sentence + u": "_s + ModelErrors::reason(ModelAvailability::unavailable(*why)) + u'.';
}

QString overflowSentence() {
    return Lang::t(u"Das Gespräch passt nicht mehr in das Kontextfenster des Modells."_s,
                   u"The conversation no longer fits into the model's context window."_s,
                   u"Samtalet ryms inte längre i modellens kontextfönster."_s);
}

constexpr qsizetype namedAttachments = 3;

// "62 %", or "62%" in English.
QString percent(qsizetype share) {
    // German and Swedish take a no-break space, so no line breaks between the number and its sign.
    return QString::number(share) + Lang::t(u"\u00a0%"_s, u"%"_s, u"\u00a0%"_s);
}

// "a, b and c"
QString listed(const QStringList& items) {
    // Covers none and one; the code below needs at least two items for the cut and for last().
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(u", "_s) + Lang::t(u" und "_s, u" and "_s, u" och "_s) + items.last();
}

// The names of the largest attachments, largest first, each with its share of them all.
QStringList largestWithShares(QList<ChatAttachment> attachments) {
    // The list is taken by value, so sorting leaves the caller's order alone; the stable sort
    // keeps attachments of equal length in the order they came.
    std::stable_sort(attachments.begin(), attachments.end(), [](const ChatAttachment& a, const ChatAttachment& b) {
        return a.text.size() > b.text.size();
    });
    // Summed before the cut to three, so the shares shown can add up to less than 100: lengths of
    // 600, 300, 60 and 40 give 60, 30 and 6 percent, and the fourth goes unnamed.
    qsizetype total = 0;
    for (const ChatAttachment& attachment : attachments)
        total += attachment.text.size();
    QStringList named;
    for (const ChatAttachment& attachment : attachments.mid(0, namedAttachments)) {
        // 100.0 makes this a floating division, so 2 of 3 rounds to 67. If all texts are empty the
        // total is 0: nothing is divided, and the names stand without a share.
        const qsizetype share = total > 0 ? qRound64(100.0 * attachment.text.size() / total) : 0;
        named.append(total > 0 ? attachment.name + u" ("_s + percent(share) + u')' : attachment.name);
    }
    return named;
}

QString roomTakenBy(const QList<ChatAttachment>& attachments) {
    // A single attachment would have a share of 100 percent, so it is named without one. The list
    // must not be empty here; overflowWith() sees to that.
    if (attachments.size() == 1) {
        const QString& name = attachments.first().name;
        return Lang::t(u"Den meisten Platz braucht der Anhang "_s + name +
                           u". Ohne ihn passt es eher: Sende die Frage noch einmal ohne ihn."_s,
                       u"Most of the room is taken by the attachment "_s + name +
                           u". Without it, it is more likely to fit: send the question again without it."_s,
                       u"Mest plats tar bilagan "_s + name +
                           u". Utan den får det lättare plats: skicka frågan igen utan den."_s);
    }
    const QString names = listed(largestWithShares(attachments));
    return Lang::t(u"Den meisten Platz brauchen die Anhänge "_s + names +
                       u". Ohne einen davon passt es eher: Sende die Frage noch einmal mit weniger Anhängen."_s,
                   u"Most of the room is taken by the attachments "_s + names +
                       u". Without one of them, it is more likely to fit: send the question again with fewer "
                       u"attachments."_s,
                   u"Mest plats tar bilagorna "_s + names +
                       u". Utan en av dem får det lättare plats: skicka frågan igen med färre bilagor."_s);
}

QString sentenceFor(const GenerationError& error) {
    switch (error.kind()) {
    case Kind::exceededContextWindowSize:
        return overflowSentence();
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
    // Reached only by a kind without a case above. With no default in the switch, compilers can
    // warn about a missing one.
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

QString overflowWith(const QList<ChatAttachment>& attachments) {
    if (attachments.isEmpty())
        return overflowSentence();
    return overflowSentence() + u' ' + roomTakenBy(attachments);
}

QString clause(const std::exception& error) {
    QString text = description(error);
    // Only the last full stop goes: "The model is busy right now. Try again in a moment." keeps
    // the one in its middle.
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
    // A reason without a phrase above falls back to the availability's own text.
    return availability.reason();
}
}
