#pragma once

#include "engine/Lang.h"
#include "engine/ResearchLog.h"
#include "platform/mail/MailFilter.h"
#include "platform/mail/MailMessage.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Answers questions about the inbox: mails from a person or about a subject, unread,
// today's and yesterday's mails, optionally summarised, and replies to a sender.
namespace MailReader {

struct Kind {
    enum class Case { from, search, reply, unread, today, yesterday };
    Case which = Case::unread;
    QString text;  // the sender's name (from, reply) or the search term
    QString body;  // what a reply is to say

    static Kind from(const QString& name) { return {Case::from, name, {}}; }
    static Kind search(const QString& term) { return {Case::search, term, {}}; }
    static Kind reply(const QString& name, const QString& body) { return {Case::reply, name, body}; }
    static Kind unread() { return {Case::unread, {}, {}}; }
    static Kind today() { return {Case::today, {}, {}}; }
    static Kind yesterday() { return {Case::yesterday, {}, {}}; }
    bool operator==(const Kind&) const = default;
};

struct Request {
    Kind kind;
    bool summarize = false;
    bool operator==(const Request&) const = default;
};

// What the mailbox is asked for a kind of request.
struct Query {
    MailFilter filter;
    int limit = 0;
    bool withContent = false;
    bool operator==(const Query&) const = default;
};

// Nothing when the message is no inbox question (requests to write a mail never are).
std::optional<Request> request(const QString& message);
Query query(const Kind& kind, bool summarize, const QDateTime& now = QDateTime::currentDateTime());

// The sender's display name, or the whole sender text when it has none.
QString senderName(const MailMessage& mail);
std::optional<QString> senderAddress(const MailMessage& mail);
// The time alone for a mail of today, else weekday, day, month and time.
QString dateText(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTime());

// The finished answer; every failure becomes its text. `lang` is the language of the
// conversation, which the summary and the reply are written in.
QCoro::Task<QString> answer(Kind kind, bool summarize, QString prompt, Lang lang, QString context,
                            std::shared_ptr<ResearchLog> log);
}
