#pragma once

#include "engine/Lang.h"
#include "platform/contacts/Contact.h"
#include "platform/contacts/ContactStore.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ResearchLog;

// Questions about people in the address book (numbers, e-mail, addresses, birthdays),
// calls and text messages to them, and the names of addressees of mail requests. Answers
// are finished Markdown; the program never dials or sends by itself, it offers tel: and
// sms: links for the user to follow.
namespace ContactsTool {

enum class Ask { phone, email, address, birthday, all };
QString toString(Ask ask);
std::optional<Ask> askFromString(const QString& raw);

struct Question {
    Ask ask = Ask::all;
    QString name;
    bool operator==(const Question&) const = default;
};

struct MessageTarget {
    QString name;
    QString content; // possibly empty
    // The name was not typed with a capital after a verb that says more than messages ("tell me
    // that …", "schreib anna dass …"): only a contact of that name makes it a message.
    bool mustBeContact = false;
    bool operator==(const MessageTarget&) const = default;
};

// The address book every operation reads; replaceable for tests (nullptr restores it).
ContactStore& store();
void setStore(std::unique_ptr<ContactStore> replacement);

// Questions and cards.
std::optional<Question> question(const QString& text);
QCoro::Task<QString> answer(Ask ask, QString name, ResearchLog& log);
std::optional<QString> recipientName(const QString& text);
QCoro::Task<std::optional<QString>> email(QString name);

// The person a name phrase of a request means, read against the address book: the longest
// run of its words that names a contact ("Bitte Mama" → "Mama"); for a pronoun ("Sie", "Her")
// the last contact named in `before`, the text before the request; else a contact named
// anywhere in `clause` (a question names its person anywhere: "Vad har mamma för
// telefonnummer?"); else the phrase without function words, not `known`. None for a pronoun
// that points back to no one.
struct Person {
    QString name;
    bool known = false;  // a contact of the address book has that name
    bool operator==(const Person&) const = default;
};
QCoro::Task<std::optional<Person>> person(QString phrase, QString before, QString clause);

// Calls and text messages.
// A name as typed: one or two words with a capital, as the pattern's first group.
const QString& namePattern();
std::optional<QString> callTarget(const QString& text);
std::optional<MessageTarget> messageTarget(const QString& text);
QCoro::Task<QString> call(QString name, ResearchLog& log);
// The sentence a call answer starts with, before a line with a call button per number.
QString callPrompt();
QCoro::Task<QString> message(QString name, QString content, Lang lang, ResearchLog& log);
// The record the model fills for a text message: {"text": …}.
QJsonObject kurznachrichtSchema();
// A short message retold from a request of at most 300 characters, and the key.
constexpr int kurznachrichtMaxTokens = 384;

// Shared pieces.
QCoro::Task<bool> access();
QCoro::Task<QList<Contact>> find(QString name);
std::optional<QString> name(const QString& text);
QString titled(const QString& text);
QString clean(const QString& name);
QString mailNamePart(const QString& text);
QString fullName(const Contact& contact);
QString notFound(const QString& name);
QString noAccess();
QString telURL(const QString& number);
QString label(const std::optional<QString>& raw);
QString birthdayText(const Contact& contact);
QString birthdayText(const Contact& contact, const QDate& today);

}
