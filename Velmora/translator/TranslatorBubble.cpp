#include "translator/TranslatorBubble.h"

#include "ui/Layouts.h"
#include "ui/Look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr qreal bubbleRadius = 14;
}

TranslatorBubble::TranslatorBubble(const TranslatorTurn& turn, const QColor& tint, QWidget* parent)
    : Surface(tint, Surface::Corners::all(bubbleRadius), parent),
      m_original(new QLabel(turn.original, this)),
      m_translation(new QLabel(turn.translation, this)) {
    auto* column = Layouts::column(this, 4);
    column->setContentsMargins(12, 12, 12, 12);
    const Qt::Alignment side = turn.fromFirst ? Qt::AlignLeft : Qt::AlignRight;
    for (QLabel* label : {m_original, m_translation}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(side);
        column->addWidget(label, 0, side);
    }
    m_original->setObjectName(QStringLiteral("original"));
    m_original->setFont(Look::font(Look::TextStyle::footnote));
    Look::setForeground(m_original, Look::secondary());
    m_translation->setObjectName(QStringLiteral("translation"));
    m_translation->setFont(Look::font(Look::TextStyle::title3));
    m_translation->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

QString TranslatorBubble::original() const {
    return m_original->text();
}

QString TranslatorBubble::translation() const {
    return m_translation->text();
}
