#pragma once

#include <QString>

struct ContextWindow;
class QLabel;
class QLayout;
class QProgressBar;
class QWidget;

// The few text styles the memory screens share, on the plain system palette.
namespace MemoryLook {
QLabel* label(const QString& text, QWidget* parent = nullptr);
// A label whose text wraps and can be selected and copied.
QLabel* selectableLabel(const QString& text, QWidget* parent = nullptr);
void headline(QWidget* widget);
void caption(QWidget* widget);
void secondary(QWidget* widget);
void red(QWidget* widget);
// Back to the palette's normal text colour.
void plain(QWidget* widget);
// A fill bar of used tokens out of the capacity; full when the notes take more.
void fill(QProgressBar* bar, int used, int capacity);
// Deletes every widget of a list that is about to be rebuilt.
void removeRows(QLayout* rows);
// Trimmed of spaces and tabs only, as the buttons judge a field.
QString trimmedOfBlanks(const QString& text);
// The first words of a note or an exchange on one line, few enough for a screen reader to
// speak as a control's name.
QString openingWords(const QString& text);
// The guillemet frame every window name gets inside a message: »name«.
QString framed(const QString& name);
// The name a window shows under. The core window keeps the default name of the interface
// language it was made in; it shows under the one of the language now, unless renamed.
QString shownName(const ContextWindow& window);
}
