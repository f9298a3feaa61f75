/*
 * Holds the turn's text either ready-made or as a function that runs on the first read, and checks
 * names against a text by a folded substring search.
 */
#include "engine/Grounding.h"

#include "platform/text/Spaces.h"
#include "platform/text/TextFold.h"

namespace {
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

QString Grounding::text() const {
    if (m_source) {
        m_text = m_source();
        // Dropped after its one run, so later reads return the stored text.
        m_source = {};
    }
    return m_text;
}

void Grounding::setText(const QString& text) {
    // While a source is pending m_text is out of date, so even an equal text has to replace it.
    if (!m_source && text == m_text)
        return;
    m_source = {};
    m_text = text;
    emit textChanged();
}

void Grounding::setSource(std::function<QString()> source) {
    m_source = std::move(source);
    emit textChanged();
}

bool Grounding::mentions(const QString& name, const QString& text) {
    const QString folded = Spaces::trimmed(TextFold::fold(name));
    if (folded.isEmpty())
        return false;
    // A name that starts with a comma or parenthesis has nothing to look for.
    const QString piece = Spaces::trimmed(firstPiece(folded));
    return !piece.isEmpty() && TextFold::fold(text).contains(piece);
}
