/*
 * Recognises announced checks and searches in German, English and Swedish answers by fixed
 * phrases, and cuts off an opening date sentence. The functions share no state; each builds its
 * patterns on its first call and keeps them.
 */
#include "engine/AnswerPredicates.h"

#include "engine/MessageText.h"
#include "platform/text/Regex.h"

using namespace Qt::Literals::StringLiterals;

namespace AnswerPredicates {

bool promisesAction(const QString& answer) {
    static const Regex pattern(
        u"(?i)\\bich (überprüfe|prüfe|schaue|sehe|kläre|checke|kümmere mich|werde (das |es )?(überprüfen|prüfen|nachsehen|herausfinden|klären))\\b|\\b(i'll|i will|let me) (check|verify|look into|find out)\\b|\\bi('m| am) checking\\b|\\bjag (kollar|kontrollerar|undersöker|ska kolla|tar reda på)\\b"_s);
    return pattern.matches(answer);
}

bool promisesSearch(const QString& answer) {
    // The bounded gaps exclude full stops and line breaks, so both halves of a phrase must stand
    // in one sentence.
    static const Regex pattern(
        u"(?i)(suche ich|ich (werde|kann)[^.\\n]{0,40}(suchen|recherchieren|nachsehen|nachschauen)|ich suche (nach|im)|i('ll| will| can)[^.\\n]{0,30}(search|look up|look for)|let me (search|look)|i('m| am) (searching|looking)|jag (söker|ska söka|kan söka|letar))"_s);
    return pattern.matches(answer);
}

QString dropDatePreamble(const QString& answer, const QString& prompt) {
    static const QStringList dateWords{
        u"datum"_s, u"tag ist"_s, u"welcher tag"_s, u"wochentag"_s, u"date"_s, u"what day"_s, u"datum"_s, u"vilken dag"_s,
    };
    // Ends at a four-digit year with a full stop: "Heute ist der 3. Mai 2025. Es regnet." becomes
    // "Es regnet."
    static const Regex preamble(u"^\\s*(Heute ist|Today is|Idag är det|I dag är det)[^\\n]{0,60}?\\d{4}\\.\\s*"_s);
    if (MessageText::containsAny(MessageText::lowerCased(prompt), dateWords))
        return answer;
    return preamble.replaceFirst(answer, QString());
}

}
