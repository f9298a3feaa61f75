#include "ui/chat/Bubble.h"

#include "ui/theme/Palette.h"
#include "engine/ChatMessage.h"
#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "ui/Accessibility.h"
#include "ui/Look.h"
#include "ui/Spinner.h"
#include "ui/TextView.h"
#include "ui/chat/ClickableLinks.h"
#include "ui/chat/MessageRow.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>

namespace {
constexpr qreal sharpCorner = 6;
constexpr int textMargin = 6;

Surface::Corners cornersFor(bool isUser) {
    const qreal round = Palette::bubbleRadius;
    return isUser ? Surface::Corners{round, round, sharpCorner, round} : Surface::Corners{round, round, round, sharpCorner};
}

QString statusOf(const ChatMessage& message) {
    return message.text.isEmpty() ? Lang::t(QStringLiteral("Denkt nach …"), QStringLiteral("Thinking …"), QStringLiteral("Tänker …"))
                                  : message.text;
}

QColor fillFor(const ChatMessage& message) {
    return message.isUser() && !message.working ? Palette::userBubble() : Palette::aiBubble();
}
}

Bubble::Bubble(const ChatMessage& message, QWidget* parent)
    : Surface(fillFor(message), cornersFor(message.isUser()), parent) {
    if (message.working)
        showWorking(message);
    else
        showText(message);
}

QString Bubble::shownText() const {
    return m_status ? m_status->text() : m_text->document()->toPlainText();
}

void Bubble::showWorking(const ChatMessage& message) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(8);
    layout->addWidget(new Spinner(14, this), 0, Qt::AlignVCenter);
    // The format comes before the text: set after, it sets the text again, and a screen
    // reader hears each as a new name.
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setText(statusOf(message));
    m_status->setObjectName(QStringLiteral("bubbleText"));
    QFont italic = m_status->font();
    italic.setItalic(true);
    m_status->setFont(italic);
    Look::setForeground(m_status, Look::secondary());
    layout->addWidget(m_status, 0, Qt::AlignVCenter);
}

void Bubble::showText(const ChatMessage& message) {
    auto* layout = new QHBoxLayout(this);
    // Part of the room around the text is the text's own: the focus ring drawn around a
    // focused answer keeps clear of its first and last letters.
    layout->setContentsMargins(16 - textMargin, 12 - textMargin, 16 - textMargin, 12 - textMargin);
    m_text = new TextView(this);
    m_text->setTextMargin(textMargin);
    m_text->setObjectName(QStringLiteral("bubbleText"));
    describe(message);
    // An answer has a caret: with the list out of the Tab chain, the arrow keys are how a
    // screen-reader user reads an earlier answer again, line by line. Tab still goes from
    // link to link in it.
    m_text->setTextInteractionFlags(message.isUser() ? Qt::TextSelectableByMouse
                                                     : Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    if (!message.isUser())
        m_text->installEventFilter(this);
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::Link, Palette::accentText());
    colours.setColor(QPalette::Text, message.isUser() ? QColor(Qt::white) : Look::text());
    m_text->setPalette(colours);
    m_text->showDocument(rendered(message).release());
    m_source = message.text;
    connect(m_text, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (const std::optional<QString> failure = ClickableLinks::open(link))
            emit linkFailed(*failure);
    });
    layout->addWidget(m_text);
}

bool Bubble::showNewText(const ChatMessage& message) {
    if (!m_text || message.working)
        return false;
    m_text->showGrownDocument(rendered(message).release());
    m_source = message.text;
    return true;
}

bool Bubble::showChangedText(const ChatMessage& message) {
    if (m_status && message.working) {
        m_status->setText(statusOf(message));
        return true;
    }
    if (!m_text || message.working)
        return false;
    describe(message);
    if (message.text != m_source)
        m_text->showDocument(rendered(message).release());
    m_source = message.text;
    return true;
}

// A screen reader reads the text itself; who wrote it is said after, and what the answer
// looked up (its tool chips, which take no focus of their own) with it.
void Bubble::describe(const ChatMessage& message) {
    QStringList parts{MessageRow::authorName(message.isUser())};
    if (!message.isUser()) {
        for (const QString& entry : message.tools)
            parts.append(MessageRow::chip(entry));
    }
    Accessibility::setDescription(m_text, parts.join(QStringLiteral("; ")));
}

// The keyboard enters an answer at its start, whichever key brought it (Tab, Shift+Tab, a
// shortcut); a click puts the caret where it clicked, and coming back to the window or the
// page finds the caret where the reader left it.
bool Bubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            m_text->moveCursor(QTextCursor::Start);
    }
    return Surface::eventFilter(watched, event);
}

std::unique_ptr<QTextDocument> Bubble::rendered(const ChatMessage& message) {
    const QString shown = message.isUser() ? message.text : MarkdownText::withoutLinks(message.text);
    return MessageRow::rendered(shown, !message.isUser());
}
