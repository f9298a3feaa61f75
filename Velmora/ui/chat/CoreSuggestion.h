#pragma once

#include <QPushButton>
#include <QStringList>

// The offer under an answer to keep facts it learned in the core knowledge, which every
// chat then knows. The title keeps to two lines.
class CoreSuggestion : public QPushButton {
    Q_OBJECT
public:
    explicit CoreSuggestion(const QStringList& suggestions, QWidget* parent = nullptr);

    // The whole title, before it is cut to two lines.
    static QString title(const QStringList& suggestions);
    // The text broken into at most two lines of the width; a longer text ends in "…".
    static QString twoLines(const QString& text, const QFont& font, int width);
};
