#pragma once

#include <QColor>
#include <QPushButton>
#include <QStringList>

// The pin's purple, before it is made readable on its fill.
inline const QColor corePurple = QColor::fromRgbF(0.69f, 0.32f, 0.87f);

// The offer under an answer to keep facts it learned in the core knowledge, which every
// chat then knows. The title keeps to two lines.
class CoreSuggestion : public QPushButton {
    Q_OBJECT
public:
    // `ink` colours the title and the pin, on `fill`.
    CoreSuggestion(const QStringList& suggestions, const QColor& ink, const QColor& fill, QWidget* parent = nullptr);

    // The whole title, before it is cut to two lines.
    static QString title(const QStringList& suggestions);
    // The text broken into at most two lines of the width; a longer text ends in "…".
    static QString twoLines(const QString& text, const QFont& font, int width);
};
