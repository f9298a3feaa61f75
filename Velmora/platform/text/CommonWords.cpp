/*
 * Keeps one set of frequent words each for German, English and Swedish and hands it out by
 * language code. The sets are built from space-separated strings on the first lookup and live
 * until the process ends, so callers get references and nothing is copied. LanguageRecognizer
 * relies on them twice: it leaves out a language whose set is empty, and for the others it counts
 * how many words of a text are in the set.
 */
#include "platform/text/CommonWords.h"

#include <QHash>
#include <QStringList>

namespace {

// Function words, question words and the small words of chat (greetings, thanks, days).
QSet<QString> wordSet(const char* words) {
    // The literals hold letters outside ASCII, such as "ö" and "å", so they have to be decoded as
    // UTF-8.
    const QStringList list = QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A repeated word is kept once: "var" stands twice in the Swedish list, yet "var" in a text is
    // still a single hit.
    return QSet<QString>(list.begin(), list.end());
}

// Entries must look the way LanguageRecognizer cuts words: lower case, composed letters, a
// straight apostrophe, no digits or hyphens; others would never match. A word may stand in several
// lists, like "was" in German and English, and then raises both languages by the same amount.
const QHash<QString, QSet<QString>>& lists() {
    // Initialisation of a local static is thread-safe, and the table is const afterwards, so
    // lookups need no lock.
    static const QHash<QString, QSet<QString>> all{
        {QStringLiteral("de"),
         wordSet("der die das den dem des ein eine einen einem einer eines und oder aber doch denn "
                 "ist sind bin bist war waren wird werden wurde sein hat habe hast haben hatte kann kannst "
                 "können muss musst müssen soll sollte will willst möchte möchtest würde würdest darf "
                 "ich du er sie es wir ihr mich mir dich dir ihn ihm uns euch sich mein meine meinen "
                 "meinem meiner dein deine deinen deinem ihre ihren unser unsere nicht kein keine keinen "
                 "auch noch schon nur sehr mal gern gerne bitte danke ja nein jetzt heute morgen gestern "
                 "übermorgen hier dort da wie was wer wen wem wo wann warum wieso weshalb welche welcher "
                 "welches woher wohin mit von für auf aus bei nach zu zum zur vom im am um über unter "
                 "vor hinter zwischen durch gegen ohne seit bis ob dass wenn weil als so etwas nichts "
                 "in an viel viele mehr gibt gut hallo tschüss guten tag abend nacht woche uhr")},
        {QStringLiteral("en"),
         wordSet("the a an and or but is are was were be been being am has have had do does did "
                 "don't doesn't didn't isn't aren't wasn't can can't could would should will won't "
                 "shall may might must i i'm i've i'll i'd you you're your yours he she it it's we "
                 "they me my mine him his her our us them their this that these those there there's "
                 "here what what's when where who whom whose why how which not no yes please thanks "
                 "thank hello hi bye today tomorrow yesterday tonight now just also very some any "
                 "to of in on at for with from by about into over under after before between through "
                 "if then than so because as let's let get tell show give know need want like "
                 "good morning evening night week time")},
        {QStringLiteral("sv"),
         wordSet("och att det den som en ett är var varit vara blir blev bli har hade ha kan kunde "
                 "ska skulle vill ville måste får fick jag du han hon vi ni de dem mig dig honom "
                 "henne oss er sig min mitt mina din ditt dina hans hennes vår vårt våra deras inte "
                 "ingen inget inga också bara mycket lite redan nu här där hur vad vem vilken vilket "
                 "vilka varför när var vart i på av för med till från om hos vid efter under över "
                 "mot utan genom mellan eller men så än då sedan därför eftersom tack hej hejdå ja "
                 "nej snälla gärna idag imorgon igår ikväll morgon dag kväll natt vecka finns gör göra "
                 "säg visa ge vet behöver kommer")},
    };
    return all;
}

} // namespace

namespace CommonWords {

const QSet<QString>& of(const QString& language) {
    // Static because a reference to it is returned and has to outlive the call.
    static const QSet<QString> none;
    const auto found = lists().constFind(language);
    // Codes are compared exactly: "de" finds the German words, "DE" or "de_DE" get the empty set.
    return found == lists().constEnd() ? none : *found;
}

}
