/*
 * Lays out a spinner, a label, a note and a cancel button in one capsule. The constructor sets
 * only looks and names; the words come later through setText and setNote, so a new row is blank
 * until setText is called. A click on the button is passed on as cancelled, and the row itself
 * neither stops the work nor hides.
 */
#include "ui/chat/BusyRow.h"

#include "engine/Lang.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/Spinner.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

BusyRow::BusyRow(const QString& labelName, const QString& cancelName, QWidget* parent)
    : Surface(Palette::aiBubble(), parent) {
    QHBoxLayout* layout = Layouts::row(this, 6);
    layout->setContentsMargins(10, 2, 4, 2);
    layout->addWidget(new Spinner(14, this));
    m_label = new QLabel(this);
    m_label->setObjectName(labelName);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Look::font(Look::TextStyle::caption));
    Look::setForeground(m_label, Look::secondary());
    layout->addWidget(m_label);
    m_note = new QLabel(this);
    // Derived from the label's name, so a label "x" has the note "xNote".
    m_note->setObjectName(labelName + QStringLiteral("Note"));
    m_note->setTextFormat(Qt::PlainText);
    // One line beside the label: wrapped, the capsule gave it the height of one line and cut
    // both lines.
    m_note->setFont(Look::font(Look::TextStyle::caption));
    Look::setForeground(m_note, Look::secondary());
    m_note->hide();
    layout->addWidget(m_note);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(cancelName);
    m_cancel->setFont(Look::font(Look::TextStyle::caption, QFont::DemiBold));
    m_cancel->setAutoRaise(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    Look::setForeground(m_cancel, Palette::accentText());
    // The colour set above is a fixed value, so it has to be fetched and set again when the theme
    // changes.
    Palette::onThemeChange(m_cancel, [this] { Look::setForeground(m_cancel, Palette::accentText()); });
    layout->addWidget(m_cancel);
    connect(m_cancel, &QToolButton::clicked, this, &BusyRow::cancelled);
}

void BusyRow::setText(const QString& text) {
    m_label->setText(text);
    // Looked up on each call, so after a change of language the button follows with the next
    // setText.
    m_cancel->setText(Lang::t(QStringLiteral("Abbrechen"), QStringLiteral("Cancel"), QStringLiteral("Avbryt")));
}

void BusyRow::setNote(const QString& note) {
    m_note->setText(note);
    // Hidden rather than left blank, since the layout would still keep spacing for an empty label.
    m_note->setVisible(!note.isEmpty());
}
