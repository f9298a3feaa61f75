/*
 * Creates labels, restyles existing widgets and prepares rows, bars and names for the memory
 * pages. The styling helpers copy a widget's font or palette, change one property and set it back,
 * so a font helper and a colour helper combine in either order.
 */
#include "ui/memory/MemoryLook.h"

#include "engine/Lang.h"
#include "memory/ContextWindow.h"
#include "platform/text/Graphemes.h"
#include "ui/Look.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QProgressBar>

namespace MemoryLook {

QLabel* label(const QString& text, QWidget* parent) {
    auto* created = new QLabel(text, parent);
    created->setWordWrap(true);
    // Left to itself, QLabel detects markup and would show a note containing HTML tags formatted,
    // not as typed.
    created->setTextFormat(Qt::PlainText);
    return created;
}

QLabel* selectableLabel(const QString& text, QWidget* parent) {
    QLabel* created = label(text, parent);
    created->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return created;
}

void headline(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void caption(QWidget* widget) {
    QFont font = widget->font();
    // Scaled from the application's font, not the widget's, so repeated calls don't shrink the
    // text further: 10 pt gives 8.5 pt each time.
    font.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
    widget->setFont(font);
}

void secondary(QWidget* widget) {
    QPalette palette = widget->palette();
    // The palette's placeholder grey reads too faintly on a light desktop.
    palette.setColor(QPalette::WindowText, Look::secondary());
    widget->setPalette(palette);
}

void red(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Look::failure());
    widget->setPalette(palette);
}

// Undoes secondary() and red() by restoring the application's text colour.
void plain(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    widget->setPalette(palette);
}

void fill(QProgressBar* bar, int used, int capacity) {
    bar->setTextVisible(false);
    // A zero range would turn the bar into a busy indicator.
    bar->setRange(0, qMax(capacity, 1));
    bar->setValue(capacity > 0 ? qMin(used, capacity) : 0);
}

// Rows must be single widgets: a nested layout would be deleted, but its widgets would stay.
void removeRows(QLayout* rows) {
    while (QLayoutItem* item = rows->takeAt(0)) {
        // Later, because the click that caused the rebuild may come from inside the row.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

QString openingWords(const QString& text) {
    constexpr qsizetype shownLength = 60;
    // Line breaks become single spaces first, so that only visible text uses up the 60 characters.
    const QString words = text.simplified();
    return Graphemes::longerThan(words, shownLength) ? Graphemes::prefix(words, shownLength).trimmed() + QStringLiteral(" …")
                                                     : words;
}

// Unlike QString::trimmed(), this keeps line breaks at the ends. Text made up only of blanks
// becomes empty.
QString trimmedOfBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString framed(const QString& name) {
    return u'»' + name + u'«';
}
// A core window still bearing one of the three standard names appears in the current language; a
// renamed one keeps its name.
QString shownName(const ContextWindow& window) {
    const QString german = QStringLiteral("Grundwissen");
    const QString english = QStringLiteral("Core knowledge");
    const QString swedish = QStringLiteral("Grundkunskap");
    if (!window.isCore() || (window.name != german && window.name != english && window.name != swedish))
        return window.name;
    return Lang::t(german, english, swedish);
}

}
