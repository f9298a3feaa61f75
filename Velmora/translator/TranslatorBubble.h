#pragma once

#include "translator/TranslatorTurn.h"
#include "ui/Surface.h"

class TextView;

// One turn of the translator: what was said, small, and its translation below, large.
class TranslatorBubble : public Surface {
    Q_OBJECT
public:
    TranslatorBubble(const TranslatorTurn& turn, const QColor& tint, QWidget* parent = nullptr);

    QString original() const;
    QString translation() const;

private:
    TextView* m_original;
    TextView* m_translation;
};
