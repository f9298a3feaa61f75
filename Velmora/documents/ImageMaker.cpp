/*
 * Recognizes picture requests in plain text and carries them out as a chain of coroutines. request
 * extracts the subject; make runs draw, which obtains a generator, translates the subject, picks a
 * style, draws and converts the result to PNG, and make turns exceptions into a Result. Messages
 * follow the interface language through Lang::t, while the lang argument only decides whether the
 * subject is translated. pngOrRaw and tempPath work on finished picture bytes and need none of
 * these steps.
 */
#include "documents/ImageMaker.h"

#include "documents/Drawing.h"
#include "engine/ChatTasks.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace ImageMaker {

namespace {

// Capture group 1 of each pattern is the subject, which request relies on. "Zeichne mir eine
// Katze" captures "eine Katze", article included; "Erstelle ein Bild von einem Hund" captures
// "einem Hund".
const std::vector<Regex>& requestPatterns() {
    static const std::vector<Regex> patterns{
        // "Mal eine Frage: …", "Mal ein anderes Thema": the particle before something to say.
        Regex(uR"((?i)^\s*(?:bitte\s+)?(?:mal|male|zeichne)\s+(?:mir\s+|uns\s+)?((?:ein|eine|einen|das|den|die)\s+)"
              uR"((?!(?:\p{L}+\s+)?(?:frage|fragen|thema|idee|sache|bitte|gedanke|anmerkung|hinweis|vorschlag)\b))"
              uR"(.+))"_s),
        Regex(uR"((?i)\b(?:erstell\w*|generier\w*|mach\w*|erzeug\w*)\s+(?:mir\s+)?(?:ein(?:e|en)?\s+)?(?:bild|zeichnung|illustration|grafik)\s*(?:von|mit|über|:)?\s*(.+))"_s),
        // "Draw up a packing list", "draw on experience", "draw a conclusion" make no picture.
        Regex(uR"((?i)^\s*(?:please\s+)?(?:draw|paint|sketch)\s+(?:me\s+)?)"
              uR"((?!(?:up|on|from|out|back|attention|near|together|(?:a\s+|the\s+)?conclusions?|the\s+line)\b)(.+))"_s),
        Regex(uR"((?i)\b(?:create|make|generate)\s+(?:me\s+)?(?:an?\s+)?(?:image|picture|drawing|illustration)\s*(?:of|with|showing|:)?\s*(.+))"_s),
        Regex(uR"((?i)^\s*(?:rita|måla)\s+((?:en|ett)\s+.+))"_s),
        Regex(uR"((?i)\b(?:skapa|gör)\s+(?:en\s+)?(?:bild|teckning|illustration)\s*(?:av|med|på|:)?\s*(.+))"_s),
    };
    return patterns;
}

constexpr qsizetype shortestSubject = 3;
constexpr uint nameRange = 100000;

// Strips only the ends: "einem Hund!" becomes "einem Hund", while marks inside stay. A subject
// made of such marks alone becomes empty and fails the length check in request.
QString trimmedSubject(QString subject) {
    static const QString edges = u" .!?:"_s;
    qsizetype start = 0;
    qsizetype end = subject.size();
    while (start < end && edges.contains(subject[start]))
        ++start;
    while (end > start && edges.contains(subject[end - 1]))
        --end;
    return subject.mid(start, end - start);
}

Result noImage() {
    return {.text = Lang::t(u"Es wurde kein Bild erzeugt."_s, u"No image was created."_s, u"Ingen bild skapades."_s),
            .useSheet = true};
}

// Translation is best effort: an exception or a blank answer falls back to the original subject,
// so drawing still goes ahead.
QCoro::Task<QString> englishSubject(QString subject, Lang lang) {
    if (lang == Lang::en)
        co_return subject;
    try {
        auto translating = ChatTasks::run(Art::uebersetzen, subject, u"Englisch"_s, Lang::en);
        const QString english = (co_await translating).trimmed();
        co_return english.isEmpty() ? subject : english;
    } catch (const std::exception&) {
        co_return subject;
    }
}

Result failed(const ImageCreator::Error& error, ResearchLog& log) {
    using Kind = ImageCreator::Error::Kind;
    switch (error.kind) {
    case Kind::notSupported:
    case Kind::unavailable:
        log.add(u"Bild: kein Bildgenerator auf diesem Computer"_s);
        // Both kinds ask for the sheet with no text; only notSupported also tells the caller that
        // there is no generator at all.
        return {.useSheet = true, .notSupported = error.kind == Kind::notSupported};
    case Kind::backgroundCreationForbidden:
        return {.text = Lang::t(u"Bilder lassen sich nur erzeugen, wenn Velmora im Vordergrund ist."_s,
                                u"Images can only be created while Velmora is in the foreground."_s,
                                u"Bilder kan bara skapas när Velmora är i förgrunden."_s)};
    case Kind::declined:
        break;
    }
    return {.text = failedText()};
}

// Parameters are taken by value so the coroutine owns them across its suspensions. log must not be
// null.
QCoro::Task<Result> draw(QString subject, QString prompt, Lang lang, std::shared_ptr<ResearchLog> log,
                         ImageCreator::Factory creator) {
    // The generator comes first: if obtaining it throws, nothing is translated and no subject is
    // logged.
    auto settingUp = creator();
    const std::shared_ptr<ImageCreator> generator = co_await settingUp;
    auto translating = englishSubject(subject, lang);
    const QString english = co_await translating;
    log->add(u"Bild: "_s + subject);
    // The style is read from the prompt because the subject may have lost the word: "Erstelle eine
    // Illustration von einem Hund" leaves "einem Hund".
    const ImageCreator::Style chosen = style(prompt, generator->availableStyles());
    auto drawing = generator->firstImage(english, chosen);
    const std::optional<QByteArray> drawn = co_await drawing;
    Drawing* const pictures = Drawing::parts();
    // No drawing, no drawing module and bytes that do not convert all end in the same no-image
    // answer.
    const std::optional<QByteArray> png = drawn && pictures ? pictures->png(*drawn) : std::nullopt;
    if (!png)
        co_return noImage();
    co_return Result{.text = madeLine(subject), .png = png};
}

}

std::optional<QString> request(const QString& text) {
    for (const Regex& regex : requestPatterns()) {
        if (!regex.isValid())
            continue;
        const std::optional<RegexMatch> match = regex.firstMatch(text);
        if (!match)
            continue;
        const QString subject = trimmedSubject(match->group(1));
        // A subject that is too short does not end the search; later patterns are still tried.
        if (Graphemes::count(subject) >= shortestSubject)
            return subject;
    }
    return std::nullopt;
}

ImageCreator::Style style(const QString& text, const QList<ImageCreator::Style>& available) {
    using Style = ImageCreator::Style;
    const QString lower = text.toLower();
    Style wanted = Style::animation;
    // Sketch words win over "illustration" when a text has both.
    if (lower.contains(u"skizze"_s) || lower.contains(u"sketch"_s) || lower.contains(u"skiss"_s))
        wanted = Style::sketch;
    else if (lower.contains(u"illustration"_s))
        wanted = Style::illustration;
    // first() needs a non-empty list, so this check must come before it.
    if (available.isEmpty())
        return Style::animation;
    return available.contains(wanted) ? wanted : available.first();
}

QCoro::Task<Result> make(QString subject, QString prompt, Lang lang, std::shared_ptr<ResearchLog> log,
                         ImageCreator::Factory creator) {
    try {
        auto drawing = draw(subject, prompt, lang, log, creator);
        // draw must be awaited inside the try, because its exceptions surface at the await.
        const Result result = co_await drawing;
        co_return result;
    } catch (const ImageCreator::Error& error) {
        co_return failed(error, *log);
    } catch (const std::exception&) {
        co_return Result{.useSheet = true};
    }
}

QString madeLine(const QString& subject) {
    return Lang::t(u"Hier ist dein Bild: **"_s, u"Here's your image: **"_s, u"Här är din bild: **"_s) + subject +
           u"**"_s;
}

QString failedText() {
    return Lang::t(u"Das Bild ließ sich nicht erzeugen. Manche Motive (z. B. echte Personen) lehnt der "
                   u"Bildgenerator ab."_s,
                   u"The image couldn't be created. The image generator declines some subjects (e.g. real people)."_s,
                   u"Bilden kunde inte skapas. Bildgeneratorn avvisar vissa motiv (t.ex. verkliga personer)."_s);
}

QByteArray pngOrRaw(const QByteArray& bytes) {
    Drawing* const drawing = Drawing::parts();
    const std::optional<QByteArray> png = drawing ? drawing->png(bytes) : std::nullopt;
    return png.value_or(bytes);
}

QString tempPath(const QByteArray& png) {
    // The remainder lies between 0 and 99999; a truncated hash of 1234567 gives
    // Velmora-Bild-34567.png.
    const uint number = uint(qHash(png)) % nameRange;
    const QString path = DataFolder::temporaryFilePath(u"Velmora-Bild-"_s + QString::number(number), u"png"_s);
    AtomicFile::write(path, png);
    return path;
}

}
