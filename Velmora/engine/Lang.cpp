/*
 * Holds the wording the program uses in German, English and Swedish, and decides which of the
 * three a text or the user interface is in. The wordings go through pick, so each needs its three
 * versions in that order. The interface language comes from the system's preferred languages, or
 * from an override kept under a mutex, and is worked out anew on each call. Detection runs from
 * detect to recognized, which cuts a window from the text, asks a source of hypotheses about it
 * and accepts the best one only when it is probable enough.
 */
#include "engine/Lang.h"

#include "engine/LanguageRecognitions.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

// Counted in characters after trimming: "Moin" is long enough to be judged, "Hej" is not.
constexpr qsizetype minimumDetectableLength = 4;
constexpr qsizetype detectionWindow = 400;
// Above one half, so a text judged 0.55 German and 0.45 Swedish counts as undecided, while exactly
// 0.6 is enough.
constexpr double minimumProbability = 0.6;
// As many as the languages the recognizer is given, so none of them is cut off.
constexpr int hypothesesConsidered = 3;

// Shared by all threads; the mutex guards `languages`. Without a value the system's list applies,
// while an empty list is an override too and leads to English.
struct PreferredLanguagesOverride {
    QMutex mutex;
    std::optional<QStringList> languages;
};

PreferredLanguagesOverride& preferredOverride() {
    static PreferredLanguagesOverride instance;
    return instance;
}

QStringList preferredLanguages() {
    PreferredLanguagesOverride& override = preferredOverride();
    {
        // The list is copied out while the lock is held; the system is asked only after the block
        // has released it.
        const QMutexLocker lock(&override.mutex);
        if (override.languages) return *override.languages;
    }
    return QLocale::system().uiLanguages();
}

// Where the white space that starts at `from` ends.
qsizetype afterWhitespace(const QString& text, qsizetype from) {
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const qsizetype length = text.size();
    qsizetype at = from;
    while (at < length) {
        // `next` runs ahead over one whole code point, surrogate pairs included, and `at` follows
        // only past white space. The result is therefore the first code point that is not white
        // space, or the text's length when none is left.
        qsizetype next = at;
        UChar32 c;
        U16_NEXT(units, next, length, c);
        if (!u_isUWhiteSpace(c))
            break;
        at = next;
    }
    return at;
}

// Code units read for the window: far more than its characters take in any usual writing, and
// a margin, so that the break after its last character is found as in the whole text.
constexpr qsizetype sampleUnits = detectionWindow * 16;
constexpr qsizetype breakMargin = 16;

// The first characters of the text less the white space around it, as far as the window
// reaches: only so much is read, however long the text (a book's text was copied and its
// characters counted whole to judge its first 400).
QString judgedWindow(const QString& text) {
    // For "  Hallo  " `begin` is 2, the window first holds "Hallo  " and becomes "Hallo" once
    // nothing but white space is found behind it. A text of white space alone gives an empty
    // window.
    const qsizetype begin = afterWhitespace(text, 0);
    const QString sample = text.mid(begin, sampleUnits);
    QString window = Graphemes::prefix(sample, detectionWindow);
    // With 400 plain letters the window has 400 units, far below 6400 - 16 = 6384, and stands.
    // Were each character 20 units long, the sample would hold only 320 of them, the window would
    // fill all 6400 units, and the whole text would be read instead.
    const bool sampleCut = begin + sample.size() < text.size();
    // Characters so long that the sample may have cut one: read from the whole text.
    if (sampleCut && window.size() > sample.size() - breakMargin)
        window = Graphemes::prefix(text.mid(begin), detectionWindow);
    // White space up to the text's end is not part of it.
    if (afterWhitespace(text, begin + window.size()) == text.size())
        window = TextFold::trimmedWhitespace(window);
    return window;
}

// Results are looked up by the window alone, not by the recognizer's settings. Another caller of
// LanguageRecognitions::of with other languages or weights could be handed the hypotheses made
// here, and the other way round.
std::vector<LanguageHypothesis> recognize(const QString& window) {
    return LanguageRecognitions::of(window, [](const QString& text) {
        // A recognizer per call; the language profiles behind it are shared.
        const LanguageRecognizer recognizer(
            {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("sv")},
            {{QStringLiteral("de"), 0.34}, {QStringLiteral("en"), 0.33}, {QStringLiteral("sv"), 0.33}});
        return recognizer.hypotheses(text, hypothesesConsidered);
    });
}

} // namespace

QString Lang::rawValue() const {
    return pick(QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("sv"));
}

// Comparing with rawValue keeps the codes in one place: a code added there is accepted here once
// its value stands in allCases.
std::optional<Lang> Lang::fromRaw(const QString& raw) {
    for (Value value : allCases)
        if (Lang(value).rawValue() == raw) return Lang(value);
    return std::nullopt;
}

// The callers build all three texts, whichever is chosen. The switch has no default, so that a
// compiler can warn when a new value lacks its case; the last return serves only a value outside
// the enum.
QString Lang::pick(const QString& deText, const QString& enText, const QString& svText) const {
    switch (m_value) {
    case de: return deText;
    case en: return enText;
    case sv: return svText;
    }
    return enText;
}

QString Lang::name() const {
    return pick(QStringLiteral("Deutsch"), QStringLiteral("Englisch"), QStringLiteral("Schwedisch"));
}

// The line feed belongs to the hint, so it can be appended to a prompt directly, and German adds
// not even an empty line.
QString Lang::hint() const {
    return pick(QString(), QStringLiteral("\n(Answer in English.)"), QStringLiteral("\n(Svara på svenska.)"));
}

QLocale Lang::locale() const {
    // English means en_GB, whose times run on a 24-hour clock as the German and Swedish ones do;
    // en_US would bring back AM and PM.
    return QLocale(pick(QStringLiteral("de_DE"), QStringLiteral("en_GB"), QStringLiteral("sv_SE")));
}

QLocale Lang::clockLocale() {
    return ui().locale();
}

QString Lang::subject() const {
    return pick(QStringLiteral("Betreff"), QStringLiteral("Subject"), QStringLiteral("Ämne"));
}

// German and Swedish share "[Ort]", so this placeholder alone does not tell the language of a
// text.
QString Lang::placePlaceholder() const {
    return pick(QStringLiteral("[Ort]"), QStringLiteral("[Place]"), QStringLiteral("[Ort]"));
}

QString Lang::namePlaceholder() const {
    return pick(QStringLiteral("[Name]"), QStringLiteral("[Name]"), QStringLiteral("[Namn]"));
}

QString Lang::page() const {
    return pick(QStringLiteral("Seite"), QStringLiteral("Page"), QStringLiteral("Sida"));
}

QString Lang::per() const {
    return pick(QStringLiteral("pro"), QStringLiteral("per"), QStringLiteral("per"));
}

QString Lang::count() const {
    return pick(QStringLiteral("Anzahl"), QStringLiteral("Count"), QStringLiteral("Antal"));
}

QString Lang::sum() const {
    return pick(QStringLiteral("Summe"), QStringLiteral("Sum"), QStringLiteral("Summa"));
}

QString Lang::average() const {
    return pick(QStringLiteral("Durchschnitt"), QStringLiteral("Average"), QStringLiteral("Medelvärde"));
}

QString Lang::total() const {
    return pick(QStringLiteral("Gesamt"), QStringLiteral("Total"), QStringLiteral("Totalt"));
}

QString Lang::letter() const {
    return pick(QStringLiteral("Brief"), QStringLiteral("Letter"), QStringLiteral("Brev"));
}

// The word for "nothing to note" is KEINE in all three languages, so one comparison recognises it
// whatever language was asked. It must stay the same in each text. One statement per line lets the
// answer be split at line feeds.
QString Lang::factInstructions() const {
    return pick(
        QStringLiteral(
            "Du wandelst Nachrichten in Notizen um. Schreibe jede Angabe, die der Nutzer über sich selbst, seine "
            "Familie, Freunde, Haustiere, Arbeit oder Pläne macht, als kurzen Satz in der dritten Person. Erwähne "
            "dabei immer den Nutzer. Beispiele: Der Nutzer heißt Wenka. Die Tochter des Nutzers heißt Ylvena. Die "
            "Frau des Nutzers arbeitet als Lehrerin. Der Hund des Nutzers heißt Bello. Mehrere Angaben jeweils in "
            "eine eigene Zeile. Ist die Nachricht nur eine Frage oder enthält sie keine solche Angabe, antworte nur "
            "mit dem Wort KEINE."),
        QStringLiteral(
            "You turn messages into notes. Write every statement the user makes about themselves, their family, "
            "friends, pets, work or plans as a short sentence in the third person, always mentioning the user. "
            "Examples: The user is called Wenka. The user's daughter is called Ylvena. The user's wife works as a "
            "teacher. The user's dog is called Bello. Put each statement on its own line. If the message is only a "
            "question or contains no such statement, answer only with the word KEINE."),
        QStringLiteral(
            "Du gör om meddelanden till anteckningar. Skriv varje uppgift som användaren lämnar om sig själv, sin "
            "familj, sina vänner, husdjur, sitt arbete eller sina planer som en kort mening i tredje person och nämn "
            "alltid användaren. Exempel: Användaren heter Wenka. Användarens dotter heter Ylvena. Användarens fru "
            "arbetar som lärare. Användarens hund heter Bello. Skriv varje uppgift på en egen rad. Om meddelandet "
            "bara är en fråga eller inte innehåller någon sådan uppgift, svara endast med ordet KEINE."));
}

// Unlike factInstructions this has no word for "nothing found": the text is taken as worth noting
// and always becomes one sentence.
QString Lang::rememberInstructions() const {
    return pick(
        QStringLiteral(
            "Du schreibst kurze Notizen. Formuliere den Text als einen kurzen, vollständigen Satz in der dritten "
            "Person. Ich, mein und mir bedeuten der Nutzer: schreibe dann Der Nutzer oder des Nutzers, niemals Sie "
            "oder Ihr. Beispiel: mein Hund heißt Bello wird zu Der Hund des Nutzers heißt Bello. Nichts hinzufügen, "
            "nichts weglassen."),
        QStringLiteral(
            "You write short notes. Rewrite the text as one short, complete sentence in the third person. I, my and "
            "me mean the user: write The user or The user's. Example: my dog is called Bello becomes The user's dog "
            "is called Bello. Add nothing, leave nothing out."),
        QStringLiteral(
            "Du skriver korta anteckningar. Skriv om texten som en kort, fullständig mening i tredje person. Jag, min "
            "och mig betyder användaren: skriv Användaren eller Användarens. Exempel: min hund heter Bello blir "
            "Användarens hund heter Bello. Lägg inte till något och utelämna inget."));
}

Lang Lang::ui() {
    return fromPreferredLanguages(preferredLanguages());
}

// The user's order decides: "fr-FR", "sv-SE", "de-DE" gives sv. Codes must be in lower case,
// because fromRaw compares exactly.
Lang Lang::fromPreferredLanguages(const QStringList& preferred) {
    for (const QString& entry : preferred)
        if (const auto lang = fromRaw(entry.left(2))) return *lang;
    return en;
}

void Lang::setPreferredLanguagesForTesting(std::optional<QStringList> preferred) {
    PreferredLanguagesOverride& override = preferredOverride();
    const QMutexLocker lock(&override.mutex);
    override.languages = std::move(preferred);
}

QString Lang::t(const QString& deText, const QString& enText, const QString& svText) {
    return ui().pick(deText, enText, svText);
}

// This form goes through the memory of recent windows behind `recognize`; the form with its own
// source asks that source each time.
Lang Lang::detect(const QString& text, Lang fallback) {
    return detect(text, fallback, recognize);
}

Lang Lang::detect(const QString& text, Lang fallback, const HypothesesSource& hypotheses) {
    return recognized(text, hypotheses).value_or(fallback);
}

std::optional<Lang> Lang::recognized(const QString& text) {
    return recognized(text, recognize);
}

std::optional<Lang> Lang::recognized(const QString& text, const HypothesesSource& hypotheses) {
    const QString window = judgedWindow(text);
    // Asks for more than 3 characters, which means at least 4, and can stop counting there.
    // Shorter texts never reach the source of hypotheses.
    if (!Graphemes::longerThan(window, minimumDetectableLength - 1)) return std::nullopt;
    const std::vector<LanguageHypothesis> found = hypotheses(window);
    const auto best = std::max_element(found.begin(), found.end(),
                                       [](const auto& a, const auto& b) { return a.probability < b.probability; });
    // The check for the end comes first, since an empty result has no element to read a
    // probability from.
    if (best == found.end() || best->probability < minimumProbability) return std::nullopt;
    // A code other than de, en or sv gives nullopt as well, so that detect returns its fallback.
    return fromRaw(best->language);
}

size_t qHash(Lang lang, size_t seed) noexcept {
    // index() is an int, so this calls Qt's overload for int and not itself.
    return qHash(lang.index(), seed);
}
