/*
 * Turns a chat message into a mailbox query and the fetched mails into a Markdown answer.
 * request() reduces the message to a Kind and a summarize flag. answer() takes these two, lets
 * query() translate them into a filter, a limit and a content flag, fetches from the Maildir and
 * then branches into a drafted reply or a list. A language model adds the summary under a list,
 * and MailWriter writes the reply; when either raises a GenerationError, the user gets the plain
 * list or a fixed sentence. Between calls only compiled patterns and word lists are kept.
 */
#include "tools/personal/MailReader.h"

#include "engine/MarkdownText.h"
#include "engine/RequestReading.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/mail/Maildir.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "tools/personal/CalendarRequests.h"
#include "tools/personal/MailWriter.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

using Case = MailReader::Kind::Case;

constexpr qsizetype replySourceLength = 1500;
constexpr qsizetype summaryItemLength = 900;
// Smaller than eight full items: 8 × 900 is already 7200 before the sender and subject lines, so
// with long mails the last ones are cut or missing from the prompt.
constexpr qsizetype summaryPromptLength = 6000;
constexpr qsizetype mailsSummarised = 8;

// Trimmed from both ends of a captured name or term. The sender pattern admits dots, so "Mails von
// Anna." captures "Anna." and this makes it "Anna".
const QString nameEdges = u" ?.!,"_s;

// Words that can follow "von" or "from" without being a sender. The whole lower-cased capture is
// compared, so the entries must be lower case.
const QSet<QString>& timeWords() {
    static const QSet<QString> words{u"heute"_s,  u"gestern"_s, u"today"_s, u"yesterday"_s, u"idag"_s,
                                     u"igår"_s,   u"dieser"_s,  u"letzter"_s, u"der"_s,      u"die"_s,
                                     u"dem"_s,    u"den"_s,     u"mir"_s,   u"meinem"_s,    u"meiner"_s};
    return words;
}

// Each pattern is compiled once, on first use.
const Regex& compiled(const QString& pattern) {
    // Entries are never removed and each Regex sits behind a shared_ptr, so a returned reference
    // stays valid when a later insertion rehashes the table.
    static QHash<QString, std::shared_ptr<const Regex>> cache;
    std::shared_ptr<const Regex>& regex = cache[pattern];
    if (!regex)
        regex = std::make_shared<const Regex>(pattern);
    return *regex;
}

bool found(const QString& pattern, const QString& text) {
    return compiled(pattern).matches(text);
}

std::optional<RegexMatch> matched(const QString& pattern, const QString& text) {
    return compiled(pattern).firstMatch(text);
}

// A case-insensitive pattern with \w in a bracket compiles for milliseconds (ICU closes the
// whole class over case). Such patterns are compiled only once a message holds a word they
// need, so the questions of other tools do not pay for them.
std::optional<MailReader::Kind> replyRequest(const QString& message, const QString& lower) {
    // Stems, not whole words: every verb form the pattern below accepts must contain one of them
    // in lower case, or the request is dropped before the pattern runs.
    static const QStringList verbs{u"antwort"_s, u"reply"_s, u"svara"_s};
    if (!TextFold::containsAny(lower, verbs))
        return std::nullopt;
    // The reply verb, an optional "to the mail from", the name and a colon. "Antworte an Anna: Ja,
    // gern" gives the name "Anna" and leaves "Ja, gern" as the body. Without the colon there is no
    // reply request.
    static const QString head =
        u"(?i)\\b(?:antworte\\w*|reply|svara)\\b\\s+(?:auf\\s+(?:die\\s+)?(?:letzte\\s+)?(?:e-?mail|mail)\\s+(?:von|an)"
        "\\s+|to\\s+(?:the\\s+)?(?:e-?mail\\s+from\\s+)?|på\\s+(?:mejlet\\s+från\\s+)?|an\\s+)?"
        "([A-ZÄÖÜÅa-zäöüå][\\wäöüåß.-]+(?:\\s+[A-ZÄÖÜÅ][\\wäöüåß-]+)?)\\s*:\\s*"_s;
    const std::optional<RegexMatch> line = matched(head + u"(.+)"_s, message);
    if (!line)
        return std::nullopt;
    // Runs on the text of the first match, not on the message, so the body ends where `.+`
    // stopped, at the end of its line. Paragraphs further down do not get into the reply.
    const std::optional<RegexMatch> parts = matched(head + u"([\\s\\S]+)"_s, line->text());
    if (!parts || parts->group(1).isNull() || parts->group(2).isNull())
        return std::nullopt;
    return MailReader::Kind::reply(parts->group(1), parts->group(2).trimmed());
}

// Finds the person in "What did Bob write?", which gives "Bob". requestIn() tries this before it
// asks for a mail word, so such a question needs none. The English and Swedish patterns take a
// single word as the name.
std::optional<QString> writerName(const QString& message, const QString& lower) {
    struct Question {
        QString pattern;
        QStringList verbs;  // one of them is in every match
    };
    static const std::vector<Question> questions{
        {u"(?i)\\bwas\\s+hat\\s+([A-ZÄÖÜa-zäöü][\\wäöüß-]+(?:\\s+[A-ZÄÖÜ][\\wäöüß-]+)?)\\s+(?:mir\\s+)?"
         "(?:geschrieben|gemailt|gesendet|geschickt)"_s,
         {u"geschrieben"_s, u"gemailt"_s, u"gesendet"_s, u"geschickt"_s}},
        {u"(?i)\\bwhat\\s+did\\s+([A-Za-z][\\w-]+)\\s+(?:write|email|send)"_s, {u"write"_s, u"email"_s, u"send"_s}},
        {u"(?i)\\bvad\\s+skrev\\s+([A-ZÅÄÖa-zåäö][\\wåäö-]+)"_s, {u"skrev"_s}}};
    for (const Question& question : questions) {
        // Skips the costly pattern unless a verb it needs is there. A verb added to a pattern must
        // be added to its list too, or the new form is never tried.
        if (!TextFold::containsAny(lower, question.verbs))
            continue;
        if (const std::optional<RegexMatch> match = matched(question.pattern, message)) {
            const QString name = TextFold::trimmed(match->group(1), nameEdges);
            if (!name.isEmpty())
                return name;
        }
    }
    return std::nullopt;
}

// The name after "mail from" and its German and Swedish forms. "Mails von heute" captures "heute",
// which timeWords() rejects; the result is then empty, so that requestIn() goes on and
// dayOrUnread() can read the day.
std::optional<QString> senderInRequest(const QString& message) {
    const std::optional<RegexMatch> match = matched(
        u"(?i)\\b(?:e-?mails?|mails?|mejl\\w*|post)\\s+(?:von|from|från)\\s+([A-ZÄÖÜÅa-zäöüå][\\wäöüåß.@-]+"
        "(?:\\s+[A-ZÄÖÜÅ][\\wäöüåß-]+)?)"_s,
        message);
    if (!match)
        return std::nullopt;
    const QString name = TextFold::trimmed(match->group(1), nameEdges);
    if (name.isEmpty() || timeWords().contains(name.toLower()))
        return std::nullopt;
    return name;
}

// The term after "mails about" and its like, up to the end of the message. The look-behind keeps
// closing marks out of the capture: "Mails über die Rechnung?" captures "die Rechnung", and
// dropping the article leaves "Rechnung".
std::optional<QString> subjectInRequest(const QString& message) {
    const std::optional<RegexMatch> match = matched(
        u"(?i)\\b(?:e-?mails?|mails?|mejl\\w*)\\s+(?:über|zu|zum|zur|wegen|mit dem betreff|mit betreff|about|regarding|"
        "om|angående)\\s++(.+?)(?<![?.!])[?.!]*$"_s,
        message);
    if (!match)
        return std::nullopt;
    const QString term = TextFold::trimmed(match->group(1), nameEdges);
    if (term.isEmpty())
        return std::nullopt;
    // Needs a space after the article, so a term that is nothing but such a word survives. One
    // article is removed, not a chain of them.
    static const Regex article(u"(?i)^(die|der|das|den|dem|des|eine?n?|meine?n?|the|my|a|an|en|ett|min|mitt)\\s+"_s);
    return TextFold::trimmed(article.replaceFirst(term, QString()), u" "_s);
}

// The order decides between overlapping hints: a day beats the general words, so "Zeig mir die
// Mails von heute" is today and not unread, and yesterday beats today when both occur. The
// patterns have no word boundaries, which lets "heutig" also cover "heutigen". A wish for a
// summary is enough for unread.
std::optional<MailReader::Kind> dayOrUnread(const QString& lower, bool summarize) {
    if (found(u"gestern|yesterday|igår|i går"_s, lower))
        return MailReader::Kind::yesterday();
    if (found(u"heute|heutig|today|idag|i dag"_s, lower))
        return MailReader::Kind::today();
    if (summarize || found(u"neu|ungelesen|unread|new|nya|oläst|posteingang|inbox|habe ich|hab ich|gibt es|do i have|"
                           "har jag|zeig|show|visa|lies|read|läs"_s,
                           lower))
        return MailReader::Kind::unread();
    return std::nullopt;
}

QString title(const MailReader::Kind& kind) {
    const QString& text = kind.text;
    // There is no default label, so a compiler that checks enum switches can point here when a
    // Case is added.
    switch (kind.which) {
    case Case::from:
        return Lang::t(u"Mails von "_s + text, u"Mail from "_s + text, u"Mejl från "_s + text);
    case Case::search:
        return Lang::t(u"Mails zu „"_s + text + u"“"_s, u"Mail about “"_s + text + u"”"_s,
                       u"Mejl om ”"_s + text + u"”"_s);
    // Replies have no list and thus no title; answer() logs a word of its own for them.
    case Case::reply:
        return {};
    case Case::unread:
        return Lang::t(u"Ungelesene Mails"_s, u"Unread mail"_s, u"Olästa mejl"_s);
    case Case::today:
        return Lang::t(u"Mails von heute"_s, u"Today's mail"_s, u"Dagens mejl"_s);
    case Case::yesterday:
        return Lang::t(u"Mails von gestern"_s, u"Yesterday's mail"_s, u"Gårdagens mejl"_s);
    }
    return {};
}

// The home directory is shortened to "~", so a folder Mail inside it is shown as "~/Mail".
QString noAccess() {
    // The inbox is a Maildir folder here; say which one was looked for.
    const QString folder = QDir::toNativeSeparators(Maildir::configuredFolder()).replace(QDir::homePath(), u"~"_s);
    return Lang::t(u"Ich komme nicht an deine Mails. Ich finde keinen Maildir-Ordner ("_s + folder +
                       u", mit cur und new)."_s,
                   u"I can't reach your mail. I can't find a Maildir folder ("_s + folder + u", with cur and new)."_s,
                   u"Jag når inte din e-post. Jag hittar ingen Maildir-mapp ("_s + folder + u", med cur och new)."_s);
}

// Replies do not get here, as answer() hands them to replyDraft() first, which words its own
// message for an empty result.
QString nothingFound(const MailReader::Kind& kind) {
    if (kind.which == Case::unread)
        return Lang::t(u"Keine ungelesenen Mails im Posteingang. 🎉"_s, u"No unread mail in your inbox. 🎉"_s,
                       u"Inga olästa mejl i inkorgen. 🎉"_s);
    return Lang::t(u"Dazu finde ich keine Mails im Posteingang."_s, u"I can't find any mail for that in your inbox."_s,
                   u"Jag hittar inga mejl om det i inkorgen."_s);
}

// Sender and subject are text from outside, so they are escaped; a "*" in a subject would
// otherwise change the formatting of the list.
QString listing(const MailReader::Kind& kind, const MailboxResult& box) {
    QString text = u"**"_s + title(kind) + u"** ("_s + QString::number(box.total) + u"):"_s;
    for (const MailMessage& mail : box.mails) {
        text += u"\n• **"_s + MarkdownText::escaped(MailReader::senderName(mail)) + u"** – "_s +
                (mail.subject.isEmpty() ? u"–"_s : MarkdownText::escaped(mail.subject)) + u" · "_s +
                MailReader::dateText(mail.date);
    }
    // `total` may exceed the mails at hand because the query has a limit: 14 in total with 10
    // listed ends in "… and 4 more."
    if (const qsizetype more = box.total - box.mails.size(); more > 0) {
        const QString k = QString::number(more);
        text += u"\n"_s + Lang::t(u"… und "_s + k + u" weitere."_s, u"… and "_s + k + u" more."_s,
                                  u"… och "_s + k + u" till."_s);
    }
    return text;
}

// Needs mails fetched with their content. Each is shortened first, so one long mail cannot crowd
// out the others, and the joined text is then cut as a whole.
QString summaryPrompt(const QList<MailMessage>& mails) {
    QStringList items;
    for (const MailMessage& mail : mails) {
        items.append(u"Von: "_s + MailReader::senderName(mail) + u"\nBetreff: "_s + mail.subject + u"\n"_s +
                     Graphemes::prefix(mail.content, summaryItemLength));
    }
    return Graphemes::prefix(items.join(u"\n\n---\n\n"_s), summaryPromptLength);
}

// The parameters are taken by value because the coroutine still uses them after it suspends, when
// the caller's objects may be gone.
QCoro::Task<QString> summary(QList<MailMessage> mails, Lang lang) {
    const SystemLanguageModel model(SystemLanguageModel::UseCase::general,
                                    SystemLanguageModel::Guardrails::permissiveContentTransformations);
    LanguageModelSession session(model, {},
                                 u"Du fasst E-Mails auf "_s + lang.name() +
                                     u" zusammen. Pro Mail ein bis zwei Sätze: von wem, worum es geht und ob etwas zu "
                                     "tun ist. Nur was in den Mails steht, nichts erfinden."_s);
    try {
        auto responding = session.respond(summaryPrompt(mails));
        const QString text = co_await responding;
        co_return text;
    } catch (const GenerationError&) {
        // Empty text tells listingWithSummary() to show the list alone, so a failing model does
        // not cost the user the list.
        co_return QString();
    }
}

QCoro::Task<QString> listingWithSummary(MailReader::Kind kind, bool summarize, MailboxResult box, Lang lang) {
    const QString list = listing(kind, box);
    // Mail from one person is summarised even without being asked. query() therefore requests the
    // content for Case::from whatever the summarize flag says; the two conditions must stay in
    // step.
    if (kind.which != Case::from && !summarize)
        co_return list;
    // For one sender just the first mail is summarised. This and the heading "Latest mail" rely on
    // the fetch returning the newest mail first.
    const QList<MailMessage> summarised = box.mails.mid(0, kind.which == Case::from ? 1 : mailsSummarised);
    auto summarising = summary(summarised, lang);
    const QString text = co_await summarising;
    if (text.isEmpty())
        co_return list;
    // Chosen by the number of mails, not by the kind: a summary of a single unread mail also gets
    // the "Latest mail" heading with its subject.
    const QString heading =
        summarised.size() == 1
            ? Lang::t(u"**Letzte Mail** ("_s, u"**Latest mail** ("_s, u"**Senaste mejlet** ("_s) +
                  MarkdownText::escaped(summarised.first().subject) + u"):"_s
            : Lang::t(u"**Kurz gesagt:**"_s, u"**In short:**"_s, u"**Kort sagt:**"_s);
    co_return list + u"\n\n"_s + heading + u"\n"_s + text;
}

QCoro::Task<QString> replyDraft(MailReader::Kind kind, QList<MailMessage> mails, Lang lang, QString context) {
    if (mails.isEmpty()) {
        co_return Lang::t(u"Ich finde keine Mail von "_s + kind.text + u" im Posteingang."_s,
                          u"I can't find a mail from "_s + kind.text + u" in the inbox."_s,
                          u"Jag hittar inget mejl från "_s + kind.text + u" i inkorgen."_s);
    }
    // As in the list, the first mail is taken as the newest.
    const MailMessage newest = mails.first();
    const QString name = MailReader::senderName(newest);
    // This sentence becomes the prompt of MailWriter::write, which looks for the recipient in it
    // and takes the part after the first colon as the points to make. The colon between name and
    // body is therefore needed.
    const QString instruction = Lang::t(u"Schreibe eine Antwort-Mail an "_s + name + u": "_s + kind.body,
                                        u"Write a reply email to "_s + name + u": "_s + kind.body,
                                        u"Skriv ett svarsmejl till "_s + name + u": "_s + kind.body);
    const QString source = Lang::t(u"Mail, auf die geantwortet wird (Betreff: "_s, u"Email being replied to (subject: "_s,
                                   u"Mejl som besvaras (ämne: "_s) +
                           newest.subject + u"):\n"_s + Graphemes::prefix(newest.content, replySourceLength);
    QString draft;
    // A failed draft is rethrown by co_await, so the await has to stay inside the try block.
    try {
        auto writing = MailWriter::write(instruction, source, context, lang);
        draft = co_await writing;
    } catch (const GenerationError&) {
        co_return Lang::t(u"Die Antwort ließ sich nicht formulieren."_s, u"Couldn't write the reply."_s,
                          u"Kunde inte formulera svaret."_s);
    }
    // MailWriter leaves the link as "mailto:?subject=" when it finds no address. Only then is the
    // sender's address put in; one it found in the prompt or the contacts is kept.
    if (const std::optional<QString> address = MailReader::senderAddress(newest))
        draft.replace(u"mailto:?"_s, u"mailto:"_s + QString::fromLatin1(QUrl::toPercentEncoding(*address, "@")) + u"?"_s);
    co_return Lang::t(u"Antwort auf **"_s, u"Reply to **"_s, u"Svar på **"_s) + MarkdownText::escaped(newest.subject) +
        Lang::t(u"** von "_s, u"** from "_s, u"** från "_s) + MarkdownText::escaped(name) + u":\n\n"_s + draft;
}

}

namespace MailReader {

namespace {

// Tries the narrow readings first; the first one that fits wins.
std::optional<Request> requestIn(const QString& message) {
    const QString lower = message.toLower();
    const bool summarize = found(u"zusammenfass|fasse|worum geht|was steht|summar|sammanfatta|vad står"_s, lower);
    // Must precede the isMailRequest() check: "Reply to the email from Bob: yes" also reads as a
    // request to write a mail and would be dropped there.
    if (const std::optional<Kind> reply = replyRequest(message, lower))
        return Request{*reply, false};
    if (const std::optional<QString> name = writerName(message, lower))
        return Request{Kind::from(*name), summarize};
    static const QString mailWord = u"\\b(e-?mails?|mails?|posteingang|postfach|inbox|mejl\\w*|e-?post|inkorg\\w*)\\b"_s;
    // From here on a mail word is required, and a message that wants a mail written is left to the
    // writer.
    if (!found(mailWord, lower) || MailWriter::isMailRequest(message))
        return std::nullopt;
    if (const std::optional<QString> name = senderInRequest(message))
        return Request{Kind::from(*name), summarize};
    if (const std::optional<QString> term = subjectInRequest(message))
        return Request{Kind::search(*term), summarize};
    if (const std::optional<Kind> kind = dayOrUnread(lower, summarize))
        return Request{*kind, summarize};
    return std::nullopt;
}

}

// Only what the message asks opens the mail: a pasted licence, a quote or a mail the user
// tells about does not. The name, term or reply text comes from the whole message.
std::optional<Request> request(const QString& message) {
    // "Remind me on Friday about the email from yesterday" asks for a reminder.
    if (CalendarRequests::isReminderRequest(message))
        return std::nullopt;
    const std::optional<Request> asked = requestIn(RequestReading::shortRequest(message));
    if (!asked)
        return std::nullopt;
    // The whole message may hold the complete name, term or reply text, but it is used only if it
    // yields the same kind. Otherwise the reading of the short request stands.
    const std::optional<Request> whole = requestIn(message);
    return whole && whole->kind.which == asked->kind.which ? whole : asked;
}

// `withContent` is true wherever the mail text is used later: for a reply, for one sender and for
// any summary.
Query query(const Kind& kind, bool summarize, const QDateTime& now) {
    const QDateTime dayStart = now.date().startOfDay();
    switch (kind.which) {
    case Case::from:
        return {MailFilter{.senderContains = kind.text}, 10, true};
    case Case::search:
        return {MailFilter{.subjectOrSenderContains = kind.text}, 10, summarize};
    case Case::reply:
        return {MailFilter{.senderContains = kind.text}, 5, true};
    case Case::unread:
        return {MailFilter{.unreadOnly = true}, 15, summarize};
    case Case::today:
        return {MailFilter{.receivedFrom = dayStart}, 25, summarize};
    case Case::yesterday:
        // A half-open span from yesterday's midnight up to today's, so a mail at exactly 00:00
        // today belongs to today. Counting back a calendar day instead of 24 hours keeps the start
        // right when the clocks change.
        return {MailFilter{.receivedFrom = now.date().addDays(-1).startOfDay(), .receivedBefore = dayStart}, 25,
                summarize};
    }
    return {};
}

// Takes what stands before "<", without quotes and spaces. A sender that starts with "<" leaves
// nothing there, and the full text is returned, so the name is empty only if the sender is.
QString senderName(const MailMessage& mail) {
    const QString name = TextFold::trimmed(mail.sender.section(u'<', 0, 0), u" \""_s);
    return name.isEmpty() ? mail.sender : name;
}

std::optional<QString> senderAddress(const MailMessage& mail) {
    return MailWriter::recipient(mail.sender);
}

// Compares the calendar dates as the two values carry them, without converting between time zones.
QString dateText(const QDateTime& date, const QDateTime& now) {
    if (date.date() == now.date())
        return Lang::clockLocale().toString(date.time(), QLocale::ShortFormat);
    // In the skeleton, "j" stands for the hour in the locale's own 12 or 24 hour style.
    return DateFormatter::withSkeleton(date, u"EEEdMMMjm"_s, Lang::ui().locale());
}

QCoro::Task<QString> answer(Kind kind, bool summarize, QString prompt, Lang lang, QString context,
                            std::shared_ptr<ResearchLog> log) {
    Q_UNUSED(prompt);
    log->add(u"Mail: "_s + (kind.which == Case::reply ? u"Antwort"_s : title(kind)));
    const Query asked = query(kind, summarize);
    const Maildir inbox = Maildir::fromSettings();
    auto fetching = inbox.fetch(asked.filter, asked.limit, asked.withContent);
    const std::optional<MailboxResult> box = co_await fetching;
    // No result means the mailbox could not be read; a result without mails means nothing matched.
    // The two get different answers.
    if (!box)
        co_return noAccess();
    if (kind.which == Case::reply) {
        auto replying = replyDraft(kind, box->mails, lang, context);
        const QString reply = co_await replying;
        co_return reply;
    }
    if (box->mails.isEmpty())
        co_return nothingFound(kind);
    auto answering = listingWithSummary(kind, summarize, *box, lang);
    const QString text = co_await answering;
    co_return text;
}

}
