/*
 * Runs single text jobs against the language model and reads receipts into a checked list. For a
 * text job, run picks German instructions by kind and sends them with the shortened text. A
 * receipt takes a longer path: invoice builds a prompt, fillFields gets a JSON record and turns it
 * into a Belegdaten, and listing compares values with the document before printing them.
 * wantsInvoice only looks for trigger words and starts nothing.
 */
#include "engine/ChatTasks.h"

#include "documents/Belegdaten.h"
#include "engine/ChatModel.h"
#include "engine/ModelErrors.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace {
QString targetLanguage(const QString& language) {
    // Spaces and tabs are ignored only for this test: a name that is not blank goes into the
    // prompt untrimmed.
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
    // Art::suchfilter has a label below but no instructions of its own, so it would get this
    // short-answer prompt too.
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
    // Text beyond maxInputChars is dropped without notice. Awaiting here, instead of handing the
    // task on, keeps session alive until the answer is there.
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

namespace {
// Looked up as substrings of lower-cased text, so entries must be lower case; "rechnung" also
// finds "Stromrechnung".
const QStringList receiptWords{
    QStringLiteral("rechnung"), QStringLiteral("beleg"),   QStringLiteral("quittung"), QStringLiteral("kassenbon"),
    QStringLiteral("auslesen"), QStringLiteral("lies aus"), QStringLiteral("invoice"), QStringLiteral("receipt"),
    QStringLiteral("bill"),     QStringLiteral("faktura"), QStringLiteral("kvitto"),   QStringLiteral("räkning"),
    QStringLiteral("läs av"),
};

constexpr qsizetype receiptChars = 4000;
const QString spacesAndTabs = QStringLiteral(" \t");
const QString uncertainMark = QStringLiteral("  (unsicher, so nicht im Beleg gefunden)");
const QString amountNote = QStringLiteral("\n(Betrag bitte prüfen, er steht so nicht wörtlich im Beleg.)");

QString receiptPrompt(const QString& document) {
    return QStringLiteral("Lies aus diesem Beleg die Felder aus. Übernimm Werte genau wie im Text, erfinde nichts, "
                          "lass Unbekanntes leer.\n\n") +
           Graphemes::prefix(document, receiptChars);
}

// Case, diacritics and every kind of white space do not count when a value is looked up.
QString folded(const QString& text) {
    // Both the value and the document must pass through here before they are compared: "Muster
    // GmbH" is then found even where the document breaks the line between the words.
    QString result = TextFold::fold(text);
    result.removeIf([](QChar c) { return c.isSpace(); });
    return result;
}

QString line(const QString& label, const QString& value) {
    return QStringLiteral("• ") + label + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("–") : value);
}

// foldedSource must already be folded. A match means that the value occurs somewhere in the
// document, not that it belongs to this field. An empty value gets the dash from line and no mark,
// since nothing was claimed.
QString checkedLine(const QString& label, const QString& value, const QString& foldedSource) {
    const QString trimmed = TextFold::trimmed(value, spacesAndTabs);
    if (trimmed.isEmpty() || foldedSource.contains(folded(trimmed)))
        return line(label, trimmed);
    return line(label, trimmed + uncertainMark);
}

QString amountText(const Belegdaten& beleg) {
    QString amount = beleg.gesamtbetrag;
    // "12,50" with "EUR" becomes "12,50 EUR", while an amount that already holds its currency
    // stays as it is. An empty amount would give " EUR", hence the trim at the end.
    if (!beleg.waehrung.isEmpty() && !amount.contains(beleg.waehrung))
        amount += u' ' + beleg.waehrung;
    return TextFold::trimmed(amount, spacesAndTabs);
}

QString listing(const Belegdaten& beleg, const QString& document) {
    const QString source = folded(document);
    const QStringList lines{
        QStringLiteral("Ausgelesener Beleg:"),
        checkedLine(QStringLiteral("Absender"), beleg.absender, source),
        checkedLine(QStringLiteral("Datum"), beleg.datum, source),
        line(QStringLiteral("Gesamtbetrag"), amountText(beleg)),
        checkedLine(QStringLiteral("Rechnungsnummer"), beleg.rechnungsnummer, source),
        line(QStringLiteral("Worum es geht"), TextFold::trimmed(beleg.beschreibung, spacesAndTabs)),
    };
    // The bare amount is looked up, not the text from amountText: if the document says "EUR
    // 12,50", the joined "12,50 EUR" would not be found, but "12,50" is.
    const bool amountFound = beleg.gesamtbetrag.isEmpty() || source.contains(folded(beleg.gesamtbetrag));
    return lines.join(u'\n') + (amountFound ? QString() : amountNote);
}

QCoro::Task<QJsonObject> readFields(SystemLanguageModel model, QString prompt) {
    LanguageModelSession session(model, {}, QStringLiteral("Du liest Rechnungen und Belege aus."));
    const GenerationOptions options = GenerationOptions{}.limitedTo(Belegdaten::maxRecordTokens);
    auto responding = session.respond(prompt, Belegdaten::schema(), options, true);
    const QJsonObject record = co_await responding;
    co_return record;
}

QCoro::Task<Belegdaten> fillFields(QString prompt) {
    try {
        auto first = readFields(SystemLanguageModel::defaultModel(), prompt);
        const QJsonObject record = co_await first;
        co_return Belegdaten::fromJson(record);
    } catch (const std::exception& error) {
        // A guardrail error leaves the handler and reaches the retry below, which has to stand
        // outside because C++ allows no co_await in a catch block.
        if (!ModelErrors::isGuardrail(error))
            throw;
    }
    // The first attempt received a copy of prompt, so it is still whole here. Moving it into that
    // call would leave the retry without its text.
    auto retry = readFields(ChatModel::relaxedModel(), prompt);
    const QJsonObject record = co_await retry;
    co_return Belegdaten::fromJson(record);
}
}

namespace ChatTasks {
bool wantsInvoice(const QString& text) {
    const QString lower = TextFold::lower(text);
    return std::any_of(receiptWords.cbegin(), receiptWords.cend(),
                       [&](const QString& word) { return lower.contains(word); });
}

// document is taken by value because listing reads it after the await. It is checked at full
// length, although the prompt holds at most receiptChars of it.
QCoro::Task<QString> invoice(QString document) {
    auto filling = fillFields(receiptPrompt(document));
    const Belegdaten beleg = co_await filling;
    co_return listing(beleg, document);
}
}
