#include "engine/ChatTasks.h"

#include "platform/lm/LanguageModelSession.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

namespace {
QString targetLanguage(const QString& language) {
    const bool blank = TextFold::trimmed(language, QStringLiteral(" \t")).isEmpty();
    return blank ? QStringLiteral("Englisch") : language;
}

QString instructions(Art art, const QString& language, Lang reply) {
    switch (art) {
    case Art::zusammenfassen:
        return QStringLiteral("Fasse den Text in höchstens zwei Sätzen auf ") + reply.name()
               + QStringLiteral(" zusammen.");
    case Art::stichwoerter:
        return QStringLiteral("Nenne 3 bis 5 kurze Stichwörter für den Text auf ") + reply.name()
               + QStringLiteral(", durch Komma getrennt. Gib nur die Stichwörter aus.");
    case Art::umformulieren:
        return QStringLiteral("Formuliere den Text klarer und freundlicher um, in derselben Sprache "
                              "wie der Text. Gib nur den neuen Text aus.");
    case Art::uebersetzen:
        return QStringLiteral("Übersetze den Text in die Sprache ") + targetLanguage(language)
               + QStringLiteral(". Gib nur die Übersetzung aus.");
    default:
        return QStringLiteral("Antworte kurz auf ") + reply.name() + QStringLiteral(".");
    }
}
}

namespace ChatTasks {
QCoro::Task<QString> run(Art art, QString text, QString language, Lang reply) {
    const SystemLanguageModel permissive(SystemLanguageModel::UseCase::general,
                                         SystemLanguageModel::Guardrails::permissiveContentTransformations);
    LanguageModelSession session(permissive, {}, instructions(art, language, reply));
    co_return co_await session.respond(Graphemes::prefix(text, maxInputChars));
}

QString label(Art art) {
    switch (art) {
    case Art::zusammenfassen:
        return Lang::t(QStringLiteral("Zusammenfassen"), QStringLiteral("Summarising"), QStringLiteral("Sammanfattar"));
    case Art::stichwoerter:
        return Lang::t(QStringLiteral("Stichwörter"), QStringLiteral("Keywords"), QStringLiteral("Nyckelord"));
    case Art::umformulieren:
        return Lang::t(QStringLiteral("Umformulieren"), QStringLiteral("Rewriting"), QStringLiteral("Skriver om"));
    case Art::uebersetzen:
        return Lang::t(QStringLiteral("Übersetzen"), QStringLiteral("Translating"), QStringLiteral("Översätter"));
    case Art::suchfilter:
        return Lang::t(QStringLiteral("Suchfilter"), QStringLiteral("Search filter"), QStringLiteral("Sökfilter"));
    default:
        return toString(art);
    }
}
}
