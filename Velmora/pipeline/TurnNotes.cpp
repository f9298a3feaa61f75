/*
 * Chooses the German instruction that goes at the end of the prompt. The tests run in a fixed
 * order, small talk, agreement, reply to a question, and the first match wins; without one the
 * prompt stays as it is.
 */
#include "pipeline/TurnNotes.h"

#include "engine/IntakePredicates.h"
#include "engine/MessageText.h"
#include "engine/RequestReading.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

using namespace Qt::Literals::StringLiterals;

namespace TurnNotes {

namespace {
constexpr qsizetype mostWordsOfAReply = 5;
constexpr qsizetype quotedQuestionChars = 200;

// After "Für welche Stadt?" the reply "Für Stockholm bitte" has three words and counts; six words
// or a question mark of its own would not. An empty previous answer never matches.
bool answersLastQuestion(const QString& text, const QString& previousAnswer) {
    if (!MessageText::fitsARequest(text))
        return false;
    const qsizetype words = text.split(u' ', Qt::SkipEmptyParts).size();
    return TextFold::trimmedWhitespace(previousAnswer).endsWith(u'?') && words <= mostWordsOfAReply &&
           !text.contains(u'?');
}
}

std::optional<QString> note(const QString& text, const QString& previousAnswer, bool hasAttachment,
                            bool hasDirectAnswer) {
    // "Übersetze „Guten Morgen“ ins Schwedische": a greeting handed over or quoted is no small talk.
    if (!hasDirectAnswer && !hasAttachment && IntakePredicates::isSmallTalk(RequestReading::shortRequest(text))) {
        return u"\n(Das ist Smalltalk. Antworte kurz, warm und persönlich wie ein Gesprächspartner, in ein bis drei "
               u"Sätzen. Keine Suche, keine Fakten, keine Artikel, keine Aufzählung. Wenn du gefragt wirst, wie es "
               u"dir geht, antworte freundlich und frag gern zurück.)"_s;
    }
    // Tested before the reply to a question, because a short yes could pass both.
    if (IntakePredicates::isConfirmation(text) && !previousAnswer.isEmpty()) {
        return u"\n(Der Nutzer stimmt deinem letzten Vorschlag zu. Führe ihn jetzt aus bzw. beantworte seine vorige "
               u"Frage direkt und vollständig. Kündige nichts an.)"_s;
    }
    if (answersLastQuestion(text, previousAnswer)) {
        // The end is quoted because the question closes the answer.
        return u"\n(Das ist die Antwort des Nutzers auf deine letzte Frage: „"_s +
               Graphemes::suffix(previousAnswer, quotedQuestionChars) + u"“. Mach damit weiter.)"_s;
    }
    return std::nullopt;
}

}
