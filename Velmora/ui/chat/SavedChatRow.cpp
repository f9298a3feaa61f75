/*
 * Builds and paints one row of a list of saved chats and turns mouse input into a mark or a
 * signal. The constructor lays out the labels once from the chat, so the row does not follow later
 * changes to it, and it composes the accessible name from the same title, memory name, preview and
 * date. Marking is state of the row alone and shows in paintEvent; opening and deleting are only
 * asked for through signals, which leave the work to whoever is connected.
 */
#include "ui/chat/SavedChatRow.h"

#include "ui/theme/Palette.h"
#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "platform/text/DateFormatter.h"
#include "ui/Accessibility.h"
#include "ui/ElidedLabel.h"
#include "ui/Look.h"
#include "ui/SymbolLabel.h"
#include "ui/Symbols.h"
#include "ui/chat/PreviewLabel.h"
#include "ui/memory/MemoryLook.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal radius = 20;
constexpr int previewLines = 2;

// The format is set before the text, so that a text with tags in it is never laid out as rich
// text.
QLabel* line(const QString& text, Look::TextStyle style, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Look::font(style));
    Look::setForeground(label, colour);
    return label;
}
}

SavedChatRow::SavedChatRow(const SavedChat& chat, const std::optional<QString>& memoryName, const QDateTime& now,
                           QWidget* parent)
    : QWidget(parent), m_chat(chat) {
    setCursor(Qt::PointingHandCursor);
    // Reached by the keyboard only: a click opens the chat or marks it.
    setFocusPolicy(Qt::TabFocus);
    Accessibility::setRole(this, QAccessible::ListItem);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(3);

    auto* title = new ElidedLabel(chat.title, this);
    title->setFont(Look::font(Look::TextStyle::body, QFont::DemiBold));
    column->addWidget(title);
    // A memory named like the chat would only repeat the title, so its line is left out;
    // spokenName keeps to the same condition.
    if (memoryName && *memoryName != chat.title) {
        auto* memory = new SymbolLabel(Look::TextStyle::caption, Palette::accentText(), this);
        memory->setContent(QStringLiteral("brain"), *memoryName);
        column->addWidget(memory);
    }
    if (const std::optional<QString> text = preview(chat)) {
        auto* previewLine = new PreviewLabel(*text, previewLines, this);
        previewLine->setObjectName(QStringLiteral("preview"));
        previewLine->setFont(Look::font(Look::TextStyle::caption));
        Look::setForeground(previewLine, Look::secondary());
        column->addWidget(previewLine);
    }
    // Worked out once against the caller's time: the row does not count on while it stays open.
    const QString date = DateFormatter::relative(chat.date, now, Lang::ui().locale());
    column->addWidget(line(date, Look::TextStyle::caption2, Look::tertiary(), this));
    setAccessibleName(spokenName(chat, memoryName, date));
}

// What the row shows, as a screen reader hears it on the row: the title first, the date before
// the long part, and of the last answer its first words.
QString SavedChatRow::spokenName(const SavedChat& chat, const std::optional<QString>& memoryName, const QString& date) {
    QStringList parts{chat.title};
    if (memoryName && *memoryName != chat.title)
        parts.append(*memoryName);
    parts.append(date);
    if (const std::optional<QString> text = preview(chat))
        parts.append(MemoryLook::openingWords(*text));
    // An empty title or preview would otherwise leave a stray separator: "", "Work", "today" reads
    // "Work, today" and not ", Work, today".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> SavedChatRow::preview(const SavedChat& chat) {
    // Walks from the end of the list, so the first message found that is not the user's is the
    // last answer. If that answer's text is empty, the result is an empty string and not nullopt,
    // and the search does not go on to earlier answers.
    for (auto message = chat.messages.crbegin(); message != chat.messages.crend(); ++message) {
        // The markers go before the escapes are resolved: an escaped "\*\*" holds no "**" yet, so
        // its asterisks are not taken for a marker.
        if (!message->isUser)
            return MarkdownText::unescaped(QString(message->text).remove(QStringLiteral("**")));
    }
    return std::nullopt;
}

void SavedChatRow::setMarked(bool marked) {
    m_marked = marked;
    update();
}

QStringList SavedChatRow::shownLines() const {
    QStringList lines;
    // Children come in the order they were created, which the constructor keeps the same as top to
    // bottom. The layout is a child too and matches none of the casts.
    for (const QObject* child : children()) {
        if (const auto* label = qobject_cast<const ElidedLabel*>(child))
            lines.append(label->fullText());
        else if (const auto* preview = qobject_cast<const PreviewLabel*>(child))
            lines.append(preview->fullText());
        else if (const auto* symbolLabel = qobject_cast<const SymbolLabel*>(child))
            lines.append(symbolLabel->text());
        else if (const auto* plain = qobject_cast<const QLabel*>(child))
            lines.append(plain->text());
    }
    return lines;
}

void SavedChatRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // Half a pixel in from the edge, so that most of the 1.5 pixel outline of a marked row falls
    // inside the widget.
    tile.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(tile, Palette::aiBubble());
    if (m_marked) {
        QColor mark = Palette::user();
        mark.setAlphaF(0.22f);
        painter.fillPath(tile, mark);
        painter.setPen(QPen(Palette::user(), 1.5));
        painter.drawPath(tile);
    }
}

// Taken, so that the release comes here too.
void SavedChatRow::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

void SavedChatRow::mouseReleaseEvent(QMouseEvent* event) {
    // The row that took the press gets the release even when the pointer has left it; letting go
    // outside therefore cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        setMarked(!m_marked);
    else
        emit openRequested();
}

void SavedChatRow::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once, so the menu has to outlive this method. It deletes itself when it
    // closes; without that, each right click would leave another menu behind until the row is
    // destroyed.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(Symbols::icon(QStringLiteral("trash"), 16, QColor::fromRgbF(0.86f, 0.2f, 0.18f),
                                                   devicePixelRatioF()),
                                     Lang::t(QStringLiteral("Löschen"), QStringLiteral("Delete"), QStringLiteral("Radera")));
    remove->setObjectName(QStringLiteral("deleteChat"));
    connect(remove, &QAction::triggered, this, &SavedChatRow::deleteRequested);
    menu->popup(event->globalPos());
}
