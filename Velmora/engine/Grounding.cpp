#include "engine/Grounding.h"

#include "platform/text/TextFold.h"

namespace {
// Spaces and tabs only: a name spread over lines is not one name.
bool isBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString firstPiece(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char(',') || name.at(i) == QLatin1Char('('))
            return name.left(i);
    }
    return name;
}
}

Grounding& Grounding::shared() {
    static Grounding instance;
    return instance;
}

void Grounding::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

bool Grounding::mentions(const QString& name, const QString& text) {
    const QString folded = trimmedBlanks(TextFold::fold(name));
    if (folded.isEmpty())
        return false;
    // A name that starts with a comma or parenthesis has nothing to look for.
    const QString piece = trimmedBlanks(firstPiece(folded));
    return !piece.isEmpty() && TextFold::fold(text).contains(piece);
}
