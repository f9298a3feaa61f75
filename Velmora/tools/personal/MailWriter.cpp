/*
 * Recognises requests to write a mail and produces one as Markdown with a mailto link. write()
 * splits the prompt into points and style wishes, has the model draft subject and paragraphs, and
 * runs a second pass to smooth them. That revision is taken only if it keeps enough of the draft's
 * word pairs. Greeting, closing and sender are added by code, not by the model, and the address
 * comes from the prompt or the contacts. The text helpers work without the model, and MailReader
 * uses some of them too.
 */
#include "tools/personal/MailWriter.h"

#include "documents/DocumentMaker.h"
#include "documents/DraftSchema.h"
#include "engine/MessageText.h"
#include "engine/RequestReading.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "platform/text/Sentences.h"
#include "tools/personal/ContactsTool.h"

#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counted in graphemes, at the start and again at the end of a message.
constexpr qsizetype detectionWindow = 200;
// The longest text that bullets() still splits; from 600 characters on it stays as written.
constexpr qsizetype longestBulletText = 599;
constexpr qsizetype longestPrompt = 6000;

// Both keys are used in mailSchema() and again when draft() reads the record, so schema and reader
// cannot drift apart.
const QString subjectField = u"betreff"_s;
const QString paragraphsField = u"absaetze"_s;

// Marks count as well, so a letter written with a separate combining accent does not split its
// word.
bool isWordCharacter(char32_t codePoint) {
    return QChar::isLetter(codePoint) || QChar::isMark(codePoint);
}

// Digits and punctuation never count as words.
QStringList words(const QString& text) {
    return MessageText::wordsOf(text.toLower(), isWordCharacter);
}

// "a b c" gives "a b" and "b c". Fewer than two words give no pair, which losesContent() has to
// allow for.
QStringList wordPairs(const QStringList& list) {
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < list.size(); ++i)
        pairs.append(list.at(i) + u' ' + list.at(i + 1));
    return pairs;
}

// "kallprat" counts only on request: modelPrompt() passes false, dropStyleSentences() true.
bool mentionsSmallTalk(const QString& text, bool countKallprat) {
    const QString lower = text.toLower();
    return lower.contains(u"smalltalk"_s) || lower.contains(u"small talk"_s) ||
           (countKallprat && lower.contains(u"kallprat"_s));
}

struct Voice {
    QString tone;
    QString greeting;  // with a first name, where the language has one
    QString greetingWithoutName;
    QString closing;
};

// `formal` matters for German alone. The formal voice has no greeting with a name, so it may be
// chosen only when no first name is known; write() sees to that.
Voice voice(Lang lang, bool formal) {
    switch (lang) {
    case Lang::de:
        if (formal)
            return {u"Sprich den Empfänger höflich mit Sie an."_s, {}, u"Sehr geehrte Damen und Herren,"_s,
                    u"Mit freundlichen Grüßen"_s};
        return {u"Sprich den Empfänger mit du an."_s, u"Hallo %1,"_s, u"Hallo,"_s, u"Liebe Grüße"_s};
    case Lang::en:
        return {u"Write in a natural, friendly English."_s, u"Hi %1,"_s, u"Hello,"_s, u"Best wishes"_s};
    case Lang::sv:
        return {u"Tilltala mottagaren med du."_s, u"Hej %1!"_s, u"Hej!"_s, u"Hälsningar"_s};
    }
    return {};
}

// Matches whole words, so "Kunde" counts but "Kundendienst" does not.
bool soundsFormal(const QString& prompt) {
    static const Regex pattern(
        u"(?i)\\b(firma|krankenkasse|versicherung|amt|behörde|vermieter|kunde|kundin|herr|frau|sehr geehrte|"
        "company|insurance|office|landlord|mr|mrs|ms|företag|försäkring|myndighet|hyresvärd)\\b"_s);
    return pattern.matches(prompt);
}

// "Schreib Anna eine Mail: bin Montag krank, komme Dienstag" becomes the task "Schreib Anna eine
// Mail" and the points "- bin Montag krank" and "- komme Dienstag".
QString modelPrompt(const QString& prompt, const std::optional<QString>& source) {
    const QString points = MailWriter::content(prompt);
    QString text;
    // content() returns something else than the prompt only if there is a colon, so the indexOf()
    // below cannot be -1.
    if (points != prompt)
        text += u"Auftrag: "_s + prompt.left(prompt.indexOf(u':')) + u"\n"_s;
    // Wishes are taken out before the bullets are made; left in, "etwas Smalltalk" would become a
    // point that the mail must mention.
    const auto [rest, wishes] = MailWriter::splitStyle(points);
    text += u"Das soll in der Mail stehen (jeder Stichpunkt muss vorkommen):\n"_s + MailWriter::bullets(rest);
    if (!wishes.isEmpty()) {
        text += u"\n\nTon der Mail (nicht als Satz schreiben): "_s + wishes.join(u", "_s);
        if (std::any_of(wishes.begin(), wishes.end(), [](const QString& wish) { return mentionsSmallTalk(wish, false); }))
            text += u". Beginne mit einem allgemeinen, freundlichen Satz wie \"Ich hoffe, bei dir ist alles gut.\""_s;
    }
    if (source)
        text += u"\n\nText:\n"_s + *source;
    // The source text stands last, so an overlong prompt loses its end before any of the user's
    // points.
    return Graphemes::prefix(text, longestPrompt);
}

// The rules are German for every target language; lang.name() tells the model which language to
// write in. It may still put a style wish into the mail, which is why write() filters with
// dropStyleSentences() afterwards.
QString instructions(Lang lang, const QString& tone) {
    return u"Du schreibst E-Mails im Namen des Nutzers auf "_s + lang.name() +
           u", so wie ein Mensch sie schreiben würde: natürlich, warm und flüssig, mit verbundenen Sätzen statt "
           "Einzelsätzen. "_s +
           tone +
           u" Der Nutzer schreibt in der Ich-Form an den Empfänger. Fragen an den Empfänger formulierst du als echte "
           "Fragen (\"Wie geht es dir?\", \"Hast du Zeit für einen Kaffee?\"), nie als \"Ich möchte wissen, ob …\". "
           "Nutze nur Inhalte aus den Stichpunkten. Erfinde keine Namen, Daten, Zusagen oder Webadressen; Webadressen "
           "nur, wenn sie in den Stichpunkten stehen. Stilwünsche in den Stichpunkten wie \"etwas Smalltalk\", "
           "\"locker\", \"kurz\", \"freundlich\" oder \"förmlich\" bestimmen nur den Ton und kommen nie als Satz in "
           "die Mail. \"Smalltalk\" heißt: ein oder zwei allgemeine, freundliche Sätze wie \"Ich hoffe, bei dir ist "
           "alles gut.\" oder \"Lass uns bald mal wieder quatschen.\", ohne erfundene Fakten."_s;
}

// Asks for paragraphs without greeting and closing, because mailBody() adds both and they would
// otherwise appear twice.
QJsonObject mailSchema() {
    return DraftSchema::record(
        {{subjectField, DraftSchema::text(u"Kurzer, natürlicher Betreff in zwei bis fünf Wörtern, kein Behördendeutsch"_s)},
         {paragraphsField,
          DraftSchema::textList(u"Der Mailtext als ein bis zwei Absätze, flüssig und natürlich formuliert, ohne Anrede "
                                "und ohne Gruß"_s)}});
}

struct MailText {
    QString subject;
    QStringList paragraphs;
};

// Used for the first draft and for the revision. A GenerationError passes through to the caller:
// smoothed() catches it, write() does not.
QCoro::Task<MailText> draft(QString instructions, QString prompt) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, instructions);
    auto responding = session.respond(prompt, mailSchema(), GenerationOptions{}, true);
    const QJsonObject record = co_await responding;
    co_return MailText{DraftSchema::readText(record, subjectField), DraftSchema::readTextList(record, paragraphsField)};
}

// The smoother revision, when it keeps everything the draft said.
QCoro::Task<QStringList> smoothed(QString instructions, QStringList paragraphs) {
    try {
        auto revising = draft(instructions + u" Du überarbeitest einen Entwurf: gleicher Inhalt, aber natürlicher und "
                                             "flüssiger. Nichts hinzufügen."_s,
                              u"Entwurf:\n"_s + paragraphs.join(u"\n\n"_s));
        const MailText revision = co_await revising;
        // An empty revision is rejected too. The revision's subject is ignored; the mail keeps the
        // one from the first draft.
        if (!revision.paragraphs.isEmpty() && !MailWriter::losesContent(paragraphs, revision.paragraphs))
            co_return revision.paragraphs;
    } catch (const GenerationError&) {
        // The draft stands.
    }
    co_return paragraphs;
}

// "Anna Berg" gives "Anna". With no name, or one made of spaces, value(0) yields an empty string,
// which selects the greeting without a name.
QString firstName(const std::optional<QString>& name) {
    return name ? name->split(u' ', Qt::SkipEmptyParts).value(0) : QString();
}

// An address written in the prompt wins over the contacts. An empty result means none was found,
// and the link then opens without a recipient.
QCoro::Task<QString> recipientAddress(QString prompt, std::optional<QString> name) {
    if (const std::optional<QString> written = MailWriter::recipient(prompt))
        co_return *written;
    if (!name)
        co_return QString();
    auto lookup = ContactsTool::email(*name);
    const std::optional<QString> known = co_await lookup;
    co_return known.value_or(QString());
}

// Each paragraph is followed by an empty line, so the closing is set apart, while the sender
// follows it directly on the next line.
QString mailBody(const QString& greeting, const QStringList& paragraphs, const QString& closing, const QString& sender) {
    QStringList lines{greeting, QString()};
    for (const QString& paragraph : paragraphs)
        lines << paragraph << QString();
    lines << closing << sender;
    return lines.join(u'\n');
}

}

namespace MailWriter {

// Looks at the start, the end and the last line of the request instead of all of it, so a long
// text that mentions a mail somewhere in between does not count. Verb and mail word may be up to
// 50 characters apart. MailReader relies on this to leave writing requests alone.
bool isMailRequest(const QString& text) {
    static const Regex pattern(
        u"(?i)\\b(schreib\\w*|verfass\\w*|formulier\\w*|mach\\w*|erstell\\w*|entwirf|entwerf\\w*|antworte?\\w*|write|"
        "draft|compose|reply|skriv\\w*|formulera|svara)\\b.{0,50}\\b(e-?mails?|mails?|mejl\\w*|antwortmail)\\b|"
        "\\b(als|as an?|som|per|via)\\s+(e-?mail|mail|mejl)\\b|"
        // "Please email Bob that …", "Mejla Anna att …": the verb itself.
        "^\\s*+(?:(?:please|bitte|snälla)\\s++)?(?:e-?mail|mejla)\\s++(?!(?:from|von|från|address\\w*|adress\\w*)\\b)\\p{L}|"
        // "Mail an Bob: Bericht kommt Montag": the addressee, then what to write.
        "^\\s*+(?:e-?mail|mail|mejl)\\s++(?:an|to|till)\\s++[^:\\n]{1,40}:\\s*+\\S"_s);
    // A quoted or narrated "Write an email to Alice" asks for no mail. A bare long text may end
    // with the request ("… schreib eine Mail"): its last characters are read as a request of
    // their own; what a framing hands over asks nothing.
    const RequestReading::Reading reading = RequestReading::read(text);
    // True when the text handed over begins at the very start of the message, so no request comes
    // before it.
    const bool bareText = reading.handsOverText() && !reading.material.isEmpty() && reading.material.first().start == 0;
    const QString ending = bareText ? RequestReading::shortRequest(Graphemes::suffix(text, detectionWindow))
                                    : Graphemes::suffix(reading.request, detectionWindow);
    // "…⏎⏎Email this to Bob": the last line a long text asks in opens with the verb.
    const QString lastLine = Graphemes::suffix(reading.request, detectionWindow).section(u'\n', -1).trimmed();
    // Two alternatives of the pattern are anchored with ^, so they can match only at the beginning
    // of one of these three passages. That is why the last line is tested on its own.
    return pattern.matches(Graphemes::prefix(reading.request, detectionWindow)) || pattern.matches(ending) ||
           pattern.matches(lastLine);
}

QString content(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return text;
    const QString after = text.mid(colon + 1).trimmed();
    // A short remainder is not taken as the content: "Mail an Bob: ja" leaves two characters, so
    // the whole text is returned.
    return Graphemes::count(after) >= 10 ? after : text;
}

// Returns the first address found anywhere in the text, so it also works on a sender field with a
// name around the address. The domain needs a dot and at least two letters after it.
std::optional<QString> recipient(const QString& text) {
    static const Regex address(u"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"_s);
    const std::optional<RegexMatch> match = address.firstMatch(text);
    return match ? std::optional(match->text()) : std::nullopt;
}

// The first alternative covers small talk with an optional quantity such as "etwas". The second
// covers tone words and requires a comma or space before them, so a text that opens with one keeps
// it. Joining words are part of the match, so no stray "und" stays behind.
QString stylePattern() {
    return u"(?i)(?:,\\s*|\\s+)?(?:\\b(?:und|and|och)\\s+)?(?:(?:ein\\s+(?:bisschen|bißchen|wenig)|etwas|bisschen|"
           "a\\s+(?:bit\\s+of|little)|some|lite|lite\\s+grann)\\s+)?(?:small\\s?talk|smalltalk|kallprat)\\b|"
           "(?:,\\s*|\\s+)(?:\\b(?:und|and|och)\\s+)?(?:schreib\\w*\\s+)?(?:(?:ganz|eher|bitte)\\s+)?"
           "(?:locker|kurz und knapp|kurz gehalten|förmlich|casual|formal|brief)\\b"
           "(?:\\s+(?:formuliert|gehalten|schreiben))?"_s;
}

// "komme Montag, etwas Smalltalk" gives the rest "komme Montag" and the wish "etwas Smalltalk".
std::pair<QString, QStringList> splitStyle(const QString& points) {
    static const Regex pattern(stylePattern());
    static const Regex leadingAnd(u"(?i)^(und|and|och)\\s+"_s);
    const std::vector<RegexMatch> matches = pattern.allMatches(points);
    if (matches.empty())
        return {points, {}};
    QStringList wishes;
    QString rest;
    qsizetype from = 0;
    for (const RegexMatch& match : matches) {
        // "bin da und locker" matches " und locker"; trimming and dropping the "und" leave the
        // wish "locker".
        wishes.append(leadingAnd.replaceFirst(TextFold::trimmed(match.text(), u" ,.;"_s), QString()));
        rest += points.mid(from, match.start - from);
        from = match.start + match.length;
    }
    rest = TextFold::trimmed(rest + points.mid(from), u" ,;"_s);
    // If the points were nothing but wishes, they are returned whole, so that the model still gets
    // some content.
    return {rest.isEmpty() ? points : rest, wishes};
}

QString bullets(const QString& points) {
    // Text with line breaks already has a structure of its own and is left alone.
    if (points.contains(u'\n') || Graphemes::count(points) > longestBulletText)
        return points;
    static const Regex separators(u"[,.;!?]"_s);
    static const Regex feeling(u"(?i)^das{1,2}\\s+es\\s+mir\\s++(.+?)(?<=\\S)\\s+geht$"_s);
    QStringList pieces;
    for (const QString& part : separators.split(points)) {
        for (const QString& piece : part.split(u" und "_s)) {
            const QString clean = TextFold::trimmed(piece, u" \t"_s);
            // Drops the empty pieces between neighbouring marks, and scraps of one or two
            // characters.
            if (clean.size() >= 3)
                pieces.append(clean);
        }
    }
    if (pieces.size() < 2)
        return points;
    for (QString& piece : pieces) {
        // Turns a subordinate clause into a main clause: "dass es mir gut geht" becomes "Mir geht
        // es gut". The whole piece has matched, so firstMatch() has a result here.
        if (feeling.matchesWhole(piece))
            piece = u"Mir geht es "_s + feeling.firstMatch(piece)->group(1);
        piece.prepend(u"- "_s);
    }
    return pieces.join(u'\n');
}

// Checks every draft sentence by itself, so one dropped sentence is noticed even if the rest is
// unchanged. Pairs rather than single words are compared, so common words alone do not make a
// sentence count as kept.
bool losesContent(const QStringList& draft, const QStringList& revised) {
    const QStringList revisedPairs = wordPairs(words(revised.join(u' ')));
    const QSet<QString> kept(revisedPairs.begin(), revisedPairs.end());
    for (const QString& sentence : Sentences::split(draft.join(u' '))) {
        const QStringList pairs = wordPairs(words(sentence));
        // Sentences with fewer than two words cannot be judged, and skipping them avoids a
        // division by zero.
        if (pairs.isEmpty())
            continue;
        const auto found = std::count_if(pairs.begin(), pairs.end(), [&](const QString& pair) { return kept.contains(pair); });
        // A sentence of five words has four pairs: two found again is 0.5 and passes, one is 0.25
        // and rejects the revision.
        if (double(found) / double(pairs.size()) < 0.5)
            return true;
    }
    return false;
}

// Removes sentences in which the model repeated the style wish. A paragraph without one is
// returned unchanged; one made only of such sentences comes back empty, and write() leaves it out.
QString dropStyleSentences(const QString& paragraph) {
    if (!mentionsSmallTalk(paragraph, true))
        return paragraph;
    QStringList kept;
    for (const QString& sentence : Sentences::split(paragraph))
        if (!mentionsSmallTalk(sentence, true))
            kept.append(TextFold::trimmed(sentence, u" \t"_s));
    return kept.join(u' ');
}

// An empty address yields "mailto:?subject=…", the form that MailReader searches for to fill in
// the sender, so the order of the parts must stay.
QString mailtoLink(const QString& address, const QString& subject, const QString& body) {
    // RFC 6068: every reserved character of a value is encoded, line breaks as CRLF.
    auto encoded = [](QString value) {
        // Existing CRLF pairs are reduced to LF first; otherwise the second step would turn them
        // into CR CR LF.
        value.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    return u"mailto:"_s + QString::fromLatin1(QUrl::toPercentEncoding(address, "@")) + u"?subject="_s +
           encoded(subject) + u"&body="_s + encoded(body);
}

QCoro::Task<QString> write(QString prompt, std::optional<QString> source, QString context, Lang lang) {
    const std::optional<QString> name = ContactsTool::recipientName(prompt);
    const QString first = firstName(name);
    // Formal address needs German, no known first name and a word that suggests an office or a
    // customer.
    const bool formal = lang == Lang::de && first.isEmpty() && soundsFormal(prompt);
    const Voice mailVoice = voice(lang, formal);
    const QString rules = instructions(lang, mailVoice.tone);

    // A failure here leaves write() as an exception, since without a draft there is no mail; a
    // failure while smoothing merely keeps the draft.
    auto drafting = draft(rules, modelPrompt(prompt, source));
    const MailText mail = co_await drafting;
    auto smoothing = smoothed(rules, mail.paragraphs);
    const QStringList chosen = co_await smoothing;

    QStringList paragraphs;
    for (const QString& paragraph : chosen)
        if (const QString kept = dropStyleSentences(paragraph); !kept.isEmpty())
            paragraphs.append(kept);
    const QString greeting = first.isEmpty() ? mailVoice.greetingWithoutName : mailVoice.greeting.arg(first);
    const QString body = mailBody(greeting, paragraphs, mailVoice.closing, DocumentMaker::senderName({}, context, lang));

    auto addressing = recipientAddress(prompt, name);
    const QString address = co_await addressing;
    // The same body is shown and put into the link. Percent-encoding also covers brackets and
    // spaces, so the body cannot end the Markdown link early.
    co_return u"**"_s + Lang::t(u"Betreff"_s, u"Subject"_s, u"Ämne"_s) + u":** "_s + mail.subject + u"\n\n"_s + body +
        u"\n\n["_s + Lang::t(u"In Mail öffnen"_s, u"Open in Mail"_s, u"Öppna i Mail"_s) + u"]("_s +
        MailWriter::mailtoLink(address, mail.subject, body) + u")"_s;
}

}
