/*
 * Lays out one turn as two text views in a column on a tinted, rounded surface. The texts, the
 * side and the colours are set once in the constructor, so a changed turn or theme needs a new
 * bubble; the accessors read back what the views show.
 */
#include "translator/TranslatorBubble.h"

#include "engine/Lang.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/TextView.h"

#include <QVBoxLayout>

namespace {
constexpr qreal bubbleRadius = 14;
}

TranslatorBubble::TranslatorBubble(const TranslatorTurn& turn, const QColor& tint, QWidget* parent)
    : Surface(tint, Surface::Corners::all(bubbleRadius), parent),
      m_original(new TextView(this)),
      m_translation(new TextView(this)) {
    auto* column = Layouts::column(this, 4);
    column->setContentsMargins(12, 12, 12, 12);
    // The object names differ from the accessible names below: these stay the same in all UI
    // languages.
    m_original->setObjectName(QStringLiteral("original"));
    m_original->setFont(Look::font(Look::TextStyle::footnote));
    Look::setForeground(m_original, Look::secondary());
    m_translation->setObjectName(QStringLiteral("translation"));
    m_translation->setFont(Look::font(Look::TextStyle::title3));
    Look::setForeground(m_translation, palette().color(QPalette::WindowText));
    // Both read as text: the names tell what was said from its translation.
    m_original->setAccessibleName(QStringLiteral("Original"));  // the same in the three languages
    m_translation->setAccessibleName(
        Lang::t(QStringLiteral("Übersetzung"), QStringLiteral("Translation"), QStringLiteral("Översättning")));
    m_original->showPlainText(turn.original);
    m_translation->showPlainText(turn.translation);
    // The first speaker's texts keep to the left and the partner's to the right, inside the bubble
    // as well.
    const Qt::Alignment side = turn.fromFirst ? Qt::AlignLeft : Qt::AlignRight;
    column->addWidget(m_original, 0, side);
    column->addWidget(m_translation, 0, side);
}

QString TranslatorBubble::original() const {
    return m_original->toPlainText();
}

QString TranslatorBubble::translation() const {
    return m_translation->toPlainText();
}
