/*
 * Shows one attachment as a row of symbol, name, optional status word and remove button. The
 * constructor builds everything from the attachment and keeps only its id, so a changed attachment
 * needs a new chip. The button and the removal keys end in the same signal, removeRequested with
 * that id. The chip does not take itself away; that is left to whoever receives the signal.
 */
#include "ui/chat/AttachmentChip.h"

#include "ui/theme/Palette.h"
#include "engine/Lang.h"
#include "platform/text/Graphemes.h"
#include "ui/Accessibility.h"
#include "ui/Look.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr int symbolSize = 15;

QString longDocumentHelp() {
    return Lang::t(QStringLiteral("Das ganze Dokument bleibt erhalten. Zusammenfassungen laufen Abschnitt für Abschnitt, "
                                  "bei Fragen werden die passenden Stellen gesucht."),
                   QStringLiteral("The whole document is kept. Summaries run section by section; for questions the "
                                  "relevant passages are looked up."),
                   QStringLiteral("Hela dokumentet behålls. Sammanfattningar görs avsnitt för avsnitt, vid frågor söks "
                                  "de relevanta ställena fram."));
}
}

AttachmentChip::AttachmentChip(const ChatAttachment& attachment, QWidget* parent)
    : Surface(Palette::aiBubble(), parent), m_id(attachment.id) {
    // Set before the labels are made: the name label has no font of its own and takes this one,
    // while the status word sets a smaller one.
    setFont(Look::font(Look::TextStyle::callout));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(attachment.name);
    Accessibility::setRole(this, QAccessible::ListItem);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(Symbols::pixmap(attachment.icon(), symbolSize, palette().color(QPalette::WindowText),
                                      devicePixelRatioF()));
    layout->addWidget(symbol);
    auto* name = new QLabel(attachment.name, this);
    name->setObjectName(QStringLiteral("attachmentName"));
    // A file name is free text; left to detect the format, QLabel could read one with tags in it
    // as rich text.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);

    const QString status = statusWord(attachment);
    if (!status.isEmpty()) {
        auto* word = new QLabel(status, this);
        word->setObjectName(QStringLiteral("attachmentStatus"));
        word->setFont(Look::font(Look::TextStyle::caption2));
        Look::setForeground(word, Look::secondary());
        // Only a document kept whole gets the explanation; a shortened one shows its word without
        // a tooltip.
        if (attachment.fullText)
            word->setToolTip(longDocumentHelp());
        layout->addWidget(word);
    }

    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("removeAttachment"));
    remove->setAutoRaise(true);
    remove->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), symbolSize, Look::secondary(), devicePixelRatioF()));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setAccessibleName(Lang::t(attachment.name + QStringLiteral(" entfernen"), QStringLiteral("Remove ") + attachment.name,
                                      QStringLiteral("Ta bort ") + attachment.name));
    // The chip itself takes the focus: one stop per attachment.
    remove->setFocusPolicy(Qt::NoFocus);
    connect(remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_id); });
    layout->addWidget(remove);
}

// The full text is asked about first, so an attachment that has one reads as long even if it is
// also marked truncated. With neither, the result is empty and the constructor adds no label at
// all.
QString AttachmentChip::statusWord(const ChatAttachment& attachment) {
    if (attachment.fullText) {
        // The locale of the UI language groups the digits, so 12345 reads "12,345" in English. The
        // cast picks one integer overload of toString.
        const QString count = Lang::ui().locale().toString(qlonglong(Graphemes::count(*attachment.fullText)));
        return Lang::t(QStringLiteral("lang"), QStringLiteral("long"), QStringLiteral("lång")) + QStringLiteral(" · ")
            + count + QLatin1Char(' ')
            + Lang::t(QStringLiteral("Zeichen"), QStringLiteral("characters"), QStringLiteral("tecken"));
    }
    if (attachment.truncated)
        return Lang::t(QStringLiteral("gekürzt"), QStringLiteral("shortened"), QStringLiteral("förkortad"));
    return {};
}

void AttachmentChip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Space:
        // Returning without the base class leaves the event accepted, so the key does not travel
        // on to the parent widget.
        emit removeRequested(m_id);
        return;
    default:
        Surface::keyPressEvent(event);
    }
}
