/*
 * Picks out of the message list what a turn builds on and turns attachments into prompt text. The
 * functions about earlier messages cut off the running turn's question and working answer first;
 * lastSettledAnswer, lastUserText and userTexts look at the whole list they are given. The
 * attachment functions differ in which files they take and how much of each. Nothing here keeps
 * state.
 */
#include "pipeline/TurnSelection.h"

#include "engine/ChatTasks.h"
#include "engine/Lang.h"
#include "engine/LongDocs.h"
#include "engine/RouterCorrections.h"

using namespace Qt::Literals::StringLiterals;

namespace TurnSelection {

namespace {
constexpr qsizetype runningTurnMessages = 2;
constexpr qsizetype passageChars = 4000;

QString titled(const ChatAttachment& attachment, const QString& body) {
    return u"["_s + attachment.name + u"]\n"_s + body;
}

QList<ChatMessage> beforeRunningTurn(const QList<ChatMessage>& messages) {
    // With a single message the length would be -1, which Qt reads as everything up to the end;
    // the lower bound of 0 gives an empty list instead.
    return messages.mid(0, std::max<qsizetype>(0, messages.size() - runningTurnMessages));
}

// Goes from the newest message back. A match with an empty text is still returned, so no value
// means that nothing matched.
template <typename Predicate>
std::optional<QString> lastTextWhere(const QList<ChatMessage>& messages, Predicate matches) {
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (matches(*message))
            return message->text;
    }
    return std::nullopt;
}
}

std::optional<QString> lastSettledAnswer(const QList<ChatMessage>& messages) {
    return lastTextWhere(messages, [](const ChatMessage& message) { return !message.isUser() && !message.working; });
}

std::optional<QString> lastUserText(const QList<ChatMessage>& messages) {
    return lastTextWhere(messages, [](const ChatMessage& message) { return message.isUser(); });
}

// Goes back past user messages to find an answer, unlike previousAnswerID, which looks at the one
// message just before the turn. After a question left without an answer, this can give an older
// text while the id is none.
std::optional<QString> previousAnswer(const QList<ChatMessage>& messages) {
    return lastTextWhere(beforeRunningTurn(messages), [](const ChatMessage& message) { return !message.isUser(); });
}

std::optional<QUuid> previousAnswerID(const QList<ChatMessage>& messages) {
    const QList<ChatMessage> before = beforeRunningTurn(messages);
    if (before.isEmpty() || before.last().isUser())
        return std::nullopt;
    return before.last().id();
}

QStringList earlierQuestions(const QList<ChatMessage>& messages) {
    return userTexts(beforeRunningTurn(messages));
}

// Several search commands in a row are all passed over; none when there is no other question
// before the turn.
std::optional<QString> searchTopic(const QList<ChatMessage>& messages) {
    const QStringList questions = earlierQuestions(messages);
    for (auto question = questions.crbegin(); question != questions.crend(); ++question) {
        if (!RouterCorrections::isSearchCommand(*question))
            return *question;
    }
    return std::nullopt;
}

QStringList userTexts(const QList<ChatMessage>& messages) {
    QStringList texts;
    for (const ChatMessage& message : messages) {
        if (message.isUser())
            texts.append(message.text);
    }
    return texts;
}

QString attachmentText(const QList<ChatAttachment>& attachments, const QString& question) {
    QStringList pieces;
    for (const ChatAttachment& attachment : attachments) {
        if (attachment.text.isEmpty())
            continue;
        QString body;
        // The full text is preferred, as an excerpt chosen by the question. The note about
        // shortening is for a cut file whose full text is not at hand.
        if (attachment.fullText)
            body = LongDocs::excerpt(*attachment.fullText, question, ChatAttachment::maxChars);
        else
            body = attachment.truncated ? attachment.text + u"\n(gekürzt, Datei ist länger)"_s : attachment.text;
        pieces.append(titled(attachment, body));
    }
    return pieces.join(u"\n\n"_s);
}

// The limit of 4000 is handed over for each file, not for the whole: three long files can ask for
// 12000 together.
QString filePassages(const QList<ChatAttachment>& attachments, const QString& question, bool withShortFiles) {
    QStringList pieces;
    for (const ChatAttachment& attachment : attachments) {
        if (attachment.fullText)
            pieces.append(titled(attachment, LongDocs::excerpt(*attachment.fullText, question, passageChars)));
        else if (withShortFiles)
            pieces.append(titled(attachment, attachment.text));
    }
    return pieces.join(u"\n\n"_s);
}

// Joined without file names, and empty when no attachment has a full text.
QString fullTexts(const QList<ChatAttachment>& attachments) {
    QStringList texts;
    for (const ChatAttachment& attachment : attachments) {
        if (attachment.fullText)
            texts.append(*attachment.fullText);
    }
    return texts.join(u"\n\n"_s);
}

// The numbers appear as passed: section 2 of 5 reads "Abschnitt 2 von 5 …" after the task's label
// in German.
QString progressText(Art art, int section, int total) {
    const QString n = QString::number(section);
    const QString of = QString::number(total);
    return ChatTasks::label(art) + u": "_s +
           Lang::t(u"Abschnitt "_s + n + u" von "_s + of + u" …"_s, u"section "_s + n + u" of "_s + of + u" …"_s,
                   u"avsnitt "_s + n + u" av "_s + of + u" …"_s);
}

}
