#pragma once

#include "engine/Lang.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

// Turns "write a mail to Tom: …" into a finished draft with a link that opens it in the
// user's mail program. The model writes the paragraphs; greeting, closing and signature
// are fixed texts of the mail's language.
namespace MailWriter {
bool isMailRequest(const QString& text);
// What the mail is to say: the text after the first colon when it has at least 10
// characters, else the whole text.
QString content(const QString& text);
// The first e-mail address written in the text.
std::optional<QString> recipient(const QString& text);

QString stylePattern();
// The points without their wishes about tone, and those wishes.
std::pair<QString, QStringList> splitStyle(const QString& points);
// A run of short statements as a dash list; any other text unchanged.
QString bullets(const QString& points);
// Whether the revision dropped a sentence of the draft (fewer than half of its word pairs kept).
bool losesContent(const QStringList& draft, const QStringList& revised);
QString dropStyleSentences(const QString& paragraph);

// A mailto: link (RFC 6068); an empty address leaves the recipient open.
QString mailtoLink(const QString& address, const QString& subject, const QString& body);

// The Markdown draft: subject line, body and the link. Throws GenerationError when the
// first model pass fails.
QCoro::Task<QString> write(QString prompt, std::optional<QString> source, QString context, Lang lang);
}
