/*
 * Checks TurnNotes::note as a plain function: the message, the previous answer and whether
 * something is attached go in, and at most one note comes out. The expected notes are spelled out
 * in full, so a change of wording fails here too.
 */
#include "pipeline/TurnNotes.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString smallTalk =
    u"\n(Das ist Smalltalk. Antworte kurz, warm und persönlich wie ein Gesprächspartner, in ein bis drei Sätzen. Keine "
    u"Suche, keine Fakten, keine Artikel, keine Aufzählung. Wenn du gefragt wirst, wie es dir geht, antworte freundlich "
    u"und frag gern zurück.)"_s;
const QString agreement =
    u"\n(Der Nutzer stimmt deinem letzten Vorschlag zu. Führe ihn jetzt aus bzw. beantworte seine vorige Frage direkt "
    u"und vollständig. Kündige nichts an.)"_s;

QString lastQuestionNote(const QString& quoted) {
    return u"\n(Das ist die Antwort des Nutzers auf deine letzte Frage: „"_s + quoted + u"“. Mach damit weiter.)"_s;
}
}

TEST(TurnNotes, AtMostOneNoteAndOnlyWhereItApplies) {
    const QString askedBack = u"Soll ich dir ein Rezept für Pfannkuchen heraussuchen?"_s;
    // 250 filler characters and a tail of 35 make 285, so the last 200 are 165 times x and the
    // whole question. The blank and line break at the end show that the question is recognised
    // although its mark is not the last character, and that the quote is not trimmed.
    const QString longQuestion = QString(250, u'x') + u" Magst du lieber Tee oder Kaffee? \n"_s;
    struct Case {
        const char* name;
        QString text;
        QString previousAnswer;
        bool attachment;
        std::optional<QString> note;
    };
    // Neighbouring cases differ in one condition. "Ja gerne" after a question gets the agreement
    // note and not the quoted question, while without a previous answer it gets none. Three words
    // count as a reply to the question; six do not, nor does a reply that ends in a question mark.
    const Case cases[] = {
        {"a greeting", u"Hallo, wie geht's?"_s, QString(), false, smallTalk},
        {"a greeting with an attachment", u"Hallo, wie geht's?"_s, QString(), true, std::nullopt},
        {"a greeting and a question", u"Good morning, how are you?"_s, QString(), false, smallTalk},
        {"a greeting to translate, quoted", u"Übersetze „Guten Morgen“ ins Schwedische"_s, QString(), false, std::nullopt},
        {"a greeting to translate, handed over", u"Translate into German: good morning, how are you?"_s, QString(),
         false, std::nullopt},
        {"agreement to a suggestion", u"Ja gerne"_s, askedBack, false, agreement},
        {"agreement in a new chat", u"Ja gerne"_s, QString(), false, std::nullopt},
        {"a short reply to a question", u"Mit Blaubeeren bitte"_s, askedBack, false, lastQuestionNote(askedBack)},
        {"the last 200 characters quoted, blanks kept", u"Lieber Tee"_s, longQuestion, false,
         lastQuestionNote(longQuestion.right(200))},
        {"six words", u"Mit Blaubeeren und ganz viel Zucker"_s, askedBack, false, std::nullopt},
        {"a reply that asks", u"Mit Blaubeeren?"_s, askedBack, false, std::nullopt},
        {"an answer that asked nothing", u"Mit Blaubeeren bitte"_s, u"Guten Appetit."_s, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TurnNotes::note(c.text, c.previousAnswer, c.attachment, false), c.note);
    }
}
