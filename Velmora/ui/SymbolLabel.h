#pragma once

#include "ui/Look.h"

#include <QColor>
#include <QWidget>

class QLabel;

// A symbol before a line of plain text, both in one colour and in one text style.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(Look::TextStyle style, const QColor& colour, QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& text);
    QString symbol() const { return m_symbolName; }
    QString text() const;
    // Long texts wrap instead of widening the label.
    void setWrapping(bool wrap);

private:
    QLabel* m_symbol;
    QLabel* m_text;
    QColor m_colour;
    QString m_symbolName;
};
