/*
 * Escapes outside text for Markdown, turns it back and finds links in it. escaped and unescaped
 * share isEscapable, so a text comes back unchanged after both; a character added there changes
 * both sides together.
 */
#include "engine/MarkdownText.h"

#include "platform/text/Regex.h"

namespace {
bool isEscapable(QChar c) {
    static const QString characters = QStringLiteral("[]()`*_<>\\");
    return characters.contains(c);
}
}

namespace MarkdownText {

QString escaped(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (isEscapable(c))
            result += u'\\';
        result += c;
    }
    return result;
}

QString unescaped(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps onto the escaped character and copies it unexamined, so two backslashes become
        // one. A backslash before any other character, or at the end, stays.
        if (text[i] == u'\\' && i + 1 < text.size() && isEscapable(text[i + 1]))
            ++i;
        result += text[i];
    }
    return result;
}

const Regex& linkPattern() {
    static const Regex pattern(QStringLiteral(R"(\[((?:\\.|[^\[\]\\])+)\]\(((?:https?://|mailto:|tel:|sms:)[^)\s]+)\))"));
    return pattern;
}

QString withoutLinks(const QString& text) {
    if (!text.contains(QStringLiteral("](")))
        return text;
    return linkPattern().replaceAll(text, QString()).trimmed();
}

}
