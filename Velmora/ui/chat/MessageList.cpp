#include "ui/chat/MessageList.h"

#include "app/Palette.h"
#include "app/ThemeChanges.h"
#include "documents/Exporter.h"
#include "documents/Mailer.h"
#include "engine/ChatModel.h"
#include "ui/Look.h"
#include "ui/Surface.h"
#include "ui/Symbols.h"
#include "ui/TextView.h"
#include "ui/chat/MessageRow.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int scrollMilliseconds = 200;
const QColor errorRed = QColor::fromRgbF(0.86f, 0.2f, 0.18f);

std::optional<QString> lastText(const ChatModel& model) {
    if (model.messages().isEmpty())
        return std::nullopt;
    return model.messages().last().text;
}

QLabel* lineText(QWidget* parent, const QColor& colour) {
    auto* text = new QLabel(parent);
    text->setTextFormat(Qt::PlainText);
    text->setFont(Look::font(Look::TextStyle::caption));
    Look::setForeground(text, colour);
    return text;
}

QLabel* lineSymbol(const QString& symbol, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    const int size = QFontMetrics(Look::font(Look::TextStyle::caption)).height();
    label->setPixmap(Symbols::pixmap(symbol, size, colour, parent->devicePixelRatioF()));
    return label;
}
}

MessageList::MessageList(ChatModel& model, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_scroll(new QVariantAnimation(this)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chat's backdrop shows through.
    viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("messageListContent"));
    m_layout = new QVBoxLayout(content);
    m_layout->setSpacing(14);
    m_layout->setContentsMargins(16, 12, 16, 12);
    m_statusLine = makeStatusLine();
    m_layout->addWidget(m_statusLine, 0, Qt::AlignHCenter);
    m_errorLine = makeErrorLine();
    m_layout->addWidget(m_errorLine, 0, Qt::AlignHCenter);
    m_layout->addStretch(1);
    setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turned it on

    m_scroll->setDuration(scrollMilliseconds);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    connect(m_scroll, &QVariantAnimation::finished, this, [this] { m_following = false; });
    // Rows settle their height in steps (text wraps once it knows its width): while the
    // list follows a change, each new height moves the target along.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_following)
            scrollToEnd();
    });

    connect(&m_model, &ChatModel::messagesChanged, this, &MessageList::syncRows);
    connect(&m_model, &ChatModel::messagesChanged, this, &MessageList::followConversation);
    connect(&m_model, &ChatModel::contextStatusChanged, this, &MessageList::syncStatusLine);
    connect(&m_model, &ChatModel::errorChanged, this, &MessageList::syncErrorLine);
    // Rows take the theme's colours when they are built: a new theme builds them anew.
    connect(&ThemeChanges::shared(), &ThemeChanges::changed, this, [this] {
        qDeleteAll(m_rows);
        m_rows.clear();
        syncRows();
    });
    syncRows();
    syncStatusLine();
    syncErrorLine();
    // Only later changes scroll: coming back to a long chat keeps its place.
    m_lastText = lastText(m_model);
    m_count = m_model.messages().size();
}

QList<MessageRow*> MessageList::rows() const {
    QList<MessageRow*> ordered;
    for (const ChatMessage& message : m_model.messages()) {
        if (MessageRow* found = m_rows.value(message.id()))
            ordered.append(found);
    }
    return ordered;
}

QString MessageList::errorText() const {
    return m_errorLine->isHidden() ? QString() : m_errorText->toPlainText();
}

QString MessageList::statusText() const {
    return m_statusLine->isHidden() ? QString() : m_statusText->text();
}

QWidget* MessageList::makeStatusLine() {
    auto* capsule = new Surface(Palette::aiBubble());
    auto* layout = new QHBoxLayout(capsule);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    layout->addWidget(lineSymbol(QStringLiteral("tray.full"), Look::secondary(), capsule));
    m_statusText = lineText(capsule, Look::secondary());
    layout->addWidget(m_statusText);
    return capsule;
}

QWidget* MessageList::makeErrorLine() {
    QColor wash = errorRed;
    wash.setAlphaF(0.08f);
    auto* tile = new Surface(wash, Surface::Corners::all(10));
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(lineSymbol(QStringLiteral("exclamationmark.triangle.fill"), errorRed, tile), 0, Qt::AlignTop);
    m_errorText = new TextView(tile);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setFont(Look::font(Look::TextStyle::caption));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette colours = m_errorText->palette();
    colours.setColor(QPalette::Text, errorRed);
    m_errorText->setPalette(colours);
    layout->addWidget(m_errorText);
    return tile;
}

void MessageList::syncRows() {
    QHash<QUuid, MessageRow*> kept;
    for (const ChatMessage& message : m_model.messages()) {
        MessageRow* existing = m_rows.take(message.id());
        if (existing) {
            existing->setMessage(message);
        } else {
            existing = new MessageRow(message, widget());
            connect(existing, &MessageRow::openFileRequested, this, [](const GeneratedFile& file) { Exporter::open(file); });
            connect(existing, &MessageRow::saveFileRequested, this, &MessageList::saveFileRequested);
            connect(existing, &MessageRow::mailFileRequested, this, [this](const GeneratedFile& file) { mailFile(file); });
            const QUuid id = message.id();
            connect(existing, &MessageRow::exportRequested, this,
                    [this, id](ExportFormat format) { exportAnswer(id, format); });
            connect(existing, &MessageRow::coreRequested, this, [this, id](const QStringList& suggestions) {
                m_model.promoteToCore(suggestions, id);
            });
        }
        kept.insert(message.id(), existing);
    }
    qDeleteAll(m_rows);  // messages that are gone
    m_rows = kept;
    placeRowsInOrder();
}

// A format that needs what the answer lacks gives no file, and then nothing happens.
void MessageList::exportAnswer(const QUuid& messageID, ExportFormat format) {
    const qsizetype index = m_model.indexOfMessage(messageID);
    if (index < 0)
        return;
    const ChatMessage& message = m_model.messages().at(index);
    if (const std::optional<GeneratedFile> file = Exporter::file(format, std::nullopt, message.text, message.table))
        emit saveFileRequested(*file);
}

// A mail program that could not be opened says so in the error line.
QCoro::Task<> MessageList::mailFile(GeneratedFile file) {
    QPointer<MessageList> self(this);
    auto composing = Mailer::compose(file);
    const std::optional<QString> failure = co_await composing;
    if (self && failure)
        m_model.setError(*failure);
}

// Rows sit between the status line and the error line, in conversation order.
void MessageList::placeRowsInOrder() {
    const QList<MessageRow*> ordered = rows();
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const int position = int(i) + 1;
        if (m_layout->indexOf(ordered.at(i)) == position)
            continue;
        m_layout->removeWidget(ordered.at(i));
        m_layout->insertWidget(position, ordered.at(i));
    }
}

void MessageList::syncStatusLine() {
    m_statusText->setText(m_model.contextStatus().value_or(QString()));
    m_statusLine->setVisible(m_model.contextStatus().has_value());
}

void MessageList::syncErrorLine() {
    m_errorText->showPlainText(m_model.error().value_or(QString()));
    m_errorLine->setVisible(m_model.error().has_value());
}

void MessageList::followConversation() {
    const std::optional<QString> text = lastText(m_model);
    const qsizetype count = m_model.messages().size();
    if (text == m_lastText && count == m_count)
        return;
    m_lastText = text;
    m_count = count;
    m_following = true;
    // After the layout has taken in the change.
    QTimer::singleShot(0, this, &MessageList::scrollToEnd);
}

void MessageList::scrollToEnd() {
    MessageRow* last = m_model.messages().isEmpty() ? nullptr : m_rows.value(m_model.messages().last().id());
    if (!last) {
        m_following = false;
        return;
    }
    const int bottom = last->geometry().bottom() + m_layout->spacing();
    const int target = std::clamp(bottom - viewport()->height(), 0, verticalScrollBar()->maximum());
    m_scroll->stop();
    m_scroll->setStartValue(verticalScrollBar()->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}
