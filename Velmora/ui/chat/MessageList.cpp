#include "ui/chat/MessageList.h"

#include "engine/Lang.h"
#include "platform/process/Workers.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeChanges.h"
#include "documents/Exporter.h"
#include "documents/Mailer.h"
#include "engine/ChatModel.h"
#include "ui/Announcer.h"
#include "ui/ElidedLabel.h"
#include "ui/Look.h"
#include "ui/NewWidgetScope.h"
#include "ui/Surface.h"
#include "ui/Symbols.h"
#include "ui/TabChain.h"
#include "ui/TextView.h"
#include "ui/chat/MessageRow.h"

#include <QApplication>
#include <QCoroFuture>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

namespace {
constexpr int scrollMilliseconds = 200;
constexpr int endPaceMilliseconds = 150;
// Slower while an answer streams: the text grows a line at a time for many seconds, and a
// screen reader asks the busy window about every position the scroll bar takes.
constexpr int streamPaceMilliseconds = 500;
const QColor errorRed = QColor::fromRgbF(0.86f, 0.2f, 0.18f);

std::optional<QString> lastText(const ChatModel& model) {
    if (model.messages().isEmpty())
        return std::nullopt;
    return model.messages().last().text;
}

QLabel* lineSymbol(const QString& symbol, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    const int size = QFontMetrics(Look::font(Look::TextStyle::caption)).height();
    label->setPixmap(Symbols::pixmap(symbol, size, colour, parent->devicePixelRatioF()));
    return label;
}
}

MessageList::MessageList(ChatModel& model, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_scroll(new QVariantAnimation(this)), m_endPace(new QTimer(this)) {
    setAccessibleName(Lang::t(QStringLiteral("Nachrichten"), QStringLiteral("Messages"), QStringLiteral("Meddelanden")));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No stop of its own, which a screen reader could only call a filler: Tab reaches the
    // messages' buttons and texts, and the list scrolls to them. A click on the list or on
    // an example prompt leaves the keyboard in the input field.
    setFocusPolicy(Qt::NoFocus);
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
    m_announcer = new Announcer(content);
    // Its own: an error told right after an answer would rename the answer's notification
    // before a screen reader reads it.
    m_failureAnnouncer = new Announcer(content);

    m_endPace->setSingleShot(true);
    connect(m_endPace, &QTimer::timeout, this, [this] {
        if (std::exchange(m_endPending, false))
            showEnd();
    });
    m_scroll->setDuration(scrollMilliseconds);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    connect(m_scroll, &QVariantAnimation::finished, this, [this] {
        m_following = false;
        m_atEnd = true;
        scheduleBuild();
    });
    // Rows settle their height in steps (text wraps once it knows its width, an unbuilt row
    // gets its real height): while the list follows a change, each new height moves the
    // target along; else the row at the top of the view keeps its place.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_following)
            scrollToEnd();
        else
            keepAnchor();
        scheduleBuild();
    });
    // Rows are built at once: a paint may come before anything queued. Where the list puts
    // itself while it settles the rows is no new place to keep.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_building)
            captureAnchor();
        buildRowsNearView();
    });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &MessageList::userScrolled);
    m_focusHook = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget*, QWidget* now) { buildRowsBeside(now); });

    // A snapshot touches its own row only; every other change brings all rows in line.
    connect(&m_model, &ChatModel::messageUpdated, this, &MessageList::syncRow);
    // Whether the list goes to the end is settled first: the rows are built for where it goes.
    connect(&m_model, &ChatModel::messagesChanged, this, [this] {
        followConversation();
        if (!std::exchange(m_rowSynced, false))
            syncRows();
    });
    // An answer is told once its text is complete, before the memory learns from it; a turn
    // that ends without that step tells its answer when it ends.
    connect(&m_model, &ChatModel::answerCompleted, this, &MessageList::announceAnswer);
    connect(&m_model, &ChatModel::answerCompleted, this, &MessageList::endStreaming);
    connect(&m_model, &ChatModel::isBusyChanged, this, &MessageList::announceLastAnswer);
    connect(&m_model, &ChatModel::isBusyChanged, this, [this] {
        if (!m_model.isBusy())
            endStreaming();
    });
    connect(&m_model, &ChatModel::contextStatusChanged, this, &MessageList::syncStatusLine);
    connect(&m_model, &ChatModel::errorChanged, this, &MessageList::syncErrorLine);
    // Rows take the theme's colours when they are built: a new theme builds them anew.
    connect(&ThemeChanges::shared(), &ThemeChanges::changed, this, [this] {
        qDeleteAll(m_rows);
        m_rows.clear();
        m_ordered.clear();
        syncRows();
    });
    syncRows();
    syncStatusLine();
    syncErrorLine();
    // Only later changes scroll: coming back to a long chat keeps its place.
    m_lastText = lastText(m_model);
    m_count = m_model.messages().size();
}

// ~QWidget moves the keyboard off a focused row, after this part of the list is gone: the hook
// must not hear that.
MessageList::~MessageList() {
    disconnect(m_focusHook);
}

QString MessageList::errorText() const {
    return m_errorLine->isHidden() ? QString() : m_errorText->toPlainText();
}

QString MessageList::statusText() const {
    return m_statusLine->isHidden() ? QString() : m_statusText->fullText();
}

// Rows are placed above it: it shows only while there are none.
void MessageList::setEmptyState(QWidget* emptyState) {
    m_emptyState = emptyState;
    m_layout->insertWidget(m_layout->indexOf(m_statusLine) + 1, emptyState);
    connect(&m_model, &ChatModel::messagesChanged, emptyState, [this] { syncEmptyState(); });
    syncEmptyState();
}

void MessageList::syncEmptyState() {
    m_emptyState->setVisible(m_model.messages().isEmpty());
}

QWidget* MessageList::makeStatusLine() {
    auto* capsule = new Surface(Palette::aiBubble());
    auto* layout = new QHBoxLayout(capsule);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    layout->addWidget(lineSymbol(QStringLiteral("tray.full"), Look::secondary(), capsule));
    // A long window name shortens the line rather than widening the list.
    m_statusText = new ElidedLabel(QString(), capsule);
    m_statusText->setFont(Look::font(Look::TextStyle::caption));
    Look::setForeground(m_statusText, Look::secondary());
    layout->addWidget(m_statusText);
    return capsule;
}

// The red wash lies on the frosted fill, and the red is deepened until it reads on it.
QWidget* MessageList::makeErrorLine() {
    const QColor frost = Palette::aiBubble();
    const QColor wash = QColor::fromRgbF(frost.redF() * 0.92f + errorRed.redF() * 0.08f,
                                         frost.greenF() * 0.92f + errorRed.greenF() * 0.08f,
                                         frost.blueF() * 0.92f + errorRed.blueF() * 0.08f, frost.alphaF());
    const QColor ink = Look::readable(errorRed);
    auto* tile = new Surface(wash, Surface::Corners::all(10));
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(lineSymbol(QStringLiteral("exclamationmark.triangle.fill"), ink, tile), 0, Qt::AlignTop);
    m_errorText = new TextView(tile);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setFont(Look::font(Look::TextStyle::caption));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette colours = m_errorText->palette();
    colours.setColor(QPalette::Text, ink);
    m_errorText->setPalette(colours);
    layout->addWidget(m_errorText);
    return tile;
}

void MessageList::syncRow(const QUuid& messageID) {
    const qsizetype index = m_model.indexOfMessage(messageID);
    MessageRow* row = m_rows.value(messageID);
    if (index < 0 || !row)
        return;
    row->setMessage(m_model.messages().at(index));
    m_rowSynced = true;
    settleRowPlaces();
}

void MessageList::syncRows() {
    const NewWidgetScope quiet;
    QHash<QUuid, MessageRow*> kept;
    QList<MessageRow*> ordered;
    for (const ChatMessage& message : m_model.messages()) {
        MessageRow* existing = m_rows.take(message.id());
        if (existing) {
            existing->setMessage(message);
        } else {
            existing = new MessageRow(message, widget(), MessageRow::Build::later);
            // Shown before it is placed: shown by the layout later, each row would lay out
            // all rows placed before it again.
            existing->show();
            connect(existing, &MessageRow::openFileRequested, this, [](const GeneratedFile& file) { Exporter::open(file); });
            connect(existing, &MessageRow::saveFileRequested, this, &MessageList::saveFileRequested);
            connect(existing, &MessageRow::mailFileRequested, this, [this](const GeneratedFile& file) { mailFile(file); });
            // A link no program takes says so where failures show.
            connect(existing, &MessageRow::linkFailed, this, [this](const QString& message) { m_model.setError(message); });
            const QUuid id = message.id();
            connect(existing, &MessageRow::exportRequested, this,
                    [this, id](ExportFormat format) { exportAnswer(id, format); });
            connect(existing, &MessageRow::coreRequested, this, [this, id](const QStringList& suggestions) {
                m_model.promoteToCore(suggestions, id);
            });
            connect(existing, &MessageRow::controlsChanged, this, &MessageList::orderTabChain);
        }
        kept.insert(message.id(), existing);
        ordered.append(existing);
    }
    qDeleteAll(m_rows);  // messages that are gone
    m_rows = kept;
    m_ordered = ordered;
    placeRowsInOrder();
    // The newest message is where the list goes and where an answer streams in.
    if (!m_ordered.isEmpty())
        m_ordered.last()->build();
    buildRowsNearView();
    orderTabChain();
}

// Tab and Shift+Tab walk the messages in reading order: the controls of a row built or made
// again later would join the window's chain at its end, after the input.
void MessageList::orderTabChain() {
    QList<QWidget*> parts;
    if (m_emptyState)
        parts.append(m_emptyState);
    for (MessageRow* row : std::as_const(m_ordered))
        parts.append(row);
    parts.append(m_errorLine);
    TabChain::placeInOwner(this, parts);
}

// Only rows near the view are built; the keyboard reaches the messages beside the one it is
// on, whatever is in view: from here on Tab and Shift+Tab find them in the chain.
void MessageList::buildRowsBeside(QWidget* focused) {
    if (!focused || !widget()->isAncestorOf(focused))
        return;
    const auto found = std::find_if(m_ordered.cbegin(), m_ordered.cend(),
                                    [focused](const MessageRow* row) { return row->isAncestorOf(focused); });
    if (found == m_ordered.cend())
        return;
    const qsizetype index = found - m_ordered.cbegin();
    bool built = false;
    for (const qsizetype neighbour : {index - 1, index + 1}) {
        if (neighbour >= 0 && neighbour < m_ordered.size() && !m_ordered.at(neighbour)->isBuilt()) {
            m_ordered.at(neighbour)->build();
            built = true;
        }
    }
    if (built) {
        settleRowPlaces();
        orderTabChain();
    }
}

// A format that needs what the answer lacks gives no file, and then nothing happens. The
// file is drawn on a worker: the PDF of a long answer takes seconds, and the window stays
// usable meanwhile.
QCoro::Task<> MessageList::exportAnswer(QUuid messageID, ExportFormat format) {
    const qsizetype index = m_model.indexOfMessage(messageID);
    if (index < 0)
        co_return;
    const ChatMessage& message = m_model.messages().at(index);
    QPointer<MessageList> self(this);
    QFuture<std::optional<GeneratedFile>> making =
        Workers::run([format, text = message.text, table = message.table] {
            return Exporter::file(format, std::nullopt, text, table);
        });
    const std::optional<GeneratedFile> file = co_await making;
    if (self && file)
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
    for (qsizetype i = 0; i < m_ordered.size(); ++i) {
        const int position = int(i) + 1;
        if (m_layout->indexOf(m_ordered.at(i)) == position)
            continue;
        m_layout->removeWidget(m_ordered.at(i));
        m_layout->insertWidget(position, m_ordered.at(i));
    }
}

void MessageList::syncStatusLine() {
    m_statusText->setFullText(m_model.contextStatus().value_or(QString()));
    m_statusText->setToolTip(m_statusText->fullText());
    m_statusLine->setVisible(m_model.contextStatus().has_value());
}

// A new error is shown where the user looks, and told wherever the keyboard is, as an answer
// is: the list follows it like a new row.
void MessageList::syncErrorLine() {
    m_errorText->showPlainText(m_model.error().value_or(QString()));
    m_errorLine->setVisible(m_model.error().has_value());
    if (!m_model.error())
        return;
    // A file refused while others load is told by the input bar, with the files that came.
    if (!m_model.loadingAttachments())
        m_failureAnnouncer->say(*m_model.error());
    startFollowing();
}

// A reader who scrolled up while an answer streams stays where they read; a new message
// brings the list back to the end.
void MessageList::followConversation() {
    const std::optional<QString> text = lastText(m_model);
    const qsizetype count = m_model.messages().size();
    if (text == m_lastText && count == m_count)
        return;
    const bool added = count != m_count;
    if (added)
        m_readingAbove = false;
    m_streaming = !added && m_model.isBusy();
    m_lastText = text;
    m_count = count;
    if (m_readingAbove)
        return;
    if (added)
        startFollowing();
    else
        keepFollowing();
}

// Called before the scroll bar takes the position the user asked for (wheel, keys, the bar
// itself): going up leaves the end, coming down to it again follows the conversation.
void MessageList::userScrolled(int action) {
    const QScrollBar* bar = verticalScrollBar();
    if (action == QAbstractSlider::SliderNoAction)
        return;
    if (bar->sliderPosition() >= bar->maximum()) {
        m_readingAbove = false;
        return;
    }
    if (bar->sliderPosition() < bar->value()) {
        m_readingAbove = true;
        m_scroll->stop();
        m_following = false;
    }
}

void MessageList::announceAnswer(const QUuid& messageID) {
    MessageRow* row = m_rows.value(messageID);
    if (!row || messageID == m_announcedID)
        return;
    row->build();
    const QString text = row->spokenAnswer();
    if (text.isEmpty())
        return;
    m_announcedID = messageID;
    m_announcer->say(text);
    emit answerAnnounced(messageID, text);
}

// When a turn ends, its answer is the last row.
void MessageList::announceLastAnswer() {
    if (!m_model.isBusy() && !m_ordered.isEmpty())
        announceAnswer(m_ordered.last()->messageID());
}

bool MessageList::focusNewestAnswer() {
    for (auto it = m_ordered.crbegin(); it != m_ordered.crend(); ++it) {
        (*it)->build();
        QWidget* text = (*it)->answerText();
        if (!text)
            continue;
        text->setFocus(Qt::ShortcutFocusReason);
        ensureWidgetVisible(text, 0, 0);
        return true;
    }
    return false;
}

void MessageList::startFollowing() {
    m_following = true;
    // After the layout has taken in the change.
    QTimer::singleShot(0, this, &MessageList::scrollToEnd);
}

// A growing answer is followed by putting the list at its end, never by scrolling there
// frame by frame. A scroll under way to a new message takes the new end on its way.
void MessageList::keepFollowing() {
    if (m_following)
        return;
    m_atEnd = true;
    QTimer::singleShot(0, this, &MessageList::showEnd);
}

// Every position the scroll bar takes is an event to a screen reader, and a stream of them
// (a long answer's text laid out in steps, each a new height) made Orca drop the answer's own
// announcement: the list goes to the end at once, then at most once a step of the pace.
void MessageList::showEnd() {
    if (!m_atEnd || m_following || !lastShown())
        return;
    if (m_endPace->isActive()) {
        m_endPending = true;
        return;
    }
    m_endPending = false;
    verticalScrollBar()->setValue(endTarget());
    m_endPace->start(m_streaming ? streamPaceMilliseconds : endPaceMilliseconds);
}

// A complete answer shows its end at once, not when the streaming pace next allows.
void MessageList::endStreaming() {
    if (!std::exchange(m_streaming, false) || !m_endPace->isActive())
        return;
    m_endPace->stop();
    if (std::exchange(m_endPending, false))
        showEnd();
}

// The newest thing in the list: the error line when it shows, else the last row.
QWidget* MessageList::lastShown() const {
    if (!m_errorLine->isHidden())
        return m_errorLine;
    return m_ordered.isEmpty() ? nullptr : m_ordered.last();
}

// The scroll position that shows the newest thing at the bottom of the view.
int MessageList::endTarget() const {
    const int bottom = lastShown()->geometry().bottom() + m_layout->spacing();
    return std::clamp(bottom - viewport()->height(), 0, verticalScrollBar()->maximum());
}

// A long way is not scrolled through, which would build every row on it: the scroll starts
// one view away from its end.
void MessageList::scrollToEnd() {
    if (!lastShown()) {
        m_following = false;
        return;
    }
    const int target = endTarget();
    if (m_scroll->state() == QAbstractAnimation::Running) {
        m_scroll->setEndValue(target);
        return;
    }
    const int reach = viewport()->height();
    m_scroll->setStartValue(std::clamp(verticalScrollBar()->value(), target - reach, target + reach));
    m_scroll->setEndValue(target);
    m_scroll->start();
}

void MessageList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    scheduleBuild();
}

// When the rows have moved, the list takes its new height and puts the row at the top of
// the view back at once, not on a later turn of the event loop, which could paint between.
// While the list follows the conversation, the end is what it keeps.
bool MessageList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest && !m_following)
        settleRowPlaces();
    return QScrollArea::eventFilter(watched, event);
}

void MessageList::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    scheduleBuild();
}

void MessageList::scheduleBuild() {
    if (std::exchange(m_buildPending, true))
        return;
    QMetaObject::invokeMethod(this, &MessageList::buildRowsNearView, Qt::QueuedConnection);
}

// Builds the rows within a view's height above and below the view, or of the view the
// list is scrolling to.
void MessageList::buildRowsNearView() {
    m_buildPending = false;
    if (!isVisible())
        return;
    // Settling the rows scrolls, which comes back here: the pass runs again afterwards.
    if (m_building) {
        scheduleBuild();
        return;
    }
    const QScopedValueRollback building(m_building, true);
    settleRowPlaces();
    const int reach = viewport()->height();
    const int bottom = viewTop() + 2 * reach;
    bool built = false;
    for (qsizetype i = firstRowReaching(viewTop() - reach); i < m_ordered.size() && m_ordered.at(i)->y() <= bottom; ++i) {
        built = built || !m_ordered.at(i)->isBuilt();
        m_ordered.at(i)->build();
    }
    // A row's first height is known once it is built, and may move the rows below it.
    if (built) {
        settleRowPlaces();
        orderTabChain();
    }
}

// Lays out the rows now rather than on later turns of the event loop (the estimated height
// of an unbuilt row is known at once), and puts the row at the top of the view back: rows
// above it may have changed their heights without changing the list's.
void MessageList::settleRowPlaces() {
    m_layout->activate();
    if (!heightIsCurrent()) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }
    if (!m_following)
        keepAnchor();
}

// Whether the list is as tall as its rows need; when that is not cheap to tell, it is not.
bool MessageList::heightIsCurrent() const {
    const QWidget* content = widget();
    return content->hasHeightForWidth()
        && content->height() == std::max(viewport()->height(), content->heightForWidth(content->width()));
}

int MessageList::viewTop() const {
    return m_following && lastShown() ? endTarget() : verticalScrollBar()->value();
}

// The index of the first row whose bottom is at or below y; the rows lie in order.
qsizetype MessageList::firstRowReaching(int y) const {
    const auto found = std::partition_point(m_ordered.begin(), m_ordered.end(),
                                            [y](const MessageRow* row) { return row->geometry().bottom() < y; });
    return found - m_ordered.begin();
}

// At the very top the list stays at the top, also when the status line comes or goes.
void MessageList::captureAnchor() {
    const int top = verticalScrollBar()->value();
    m_atEnd = top >= verticalScrollBar()->maximum();
    const qsizetype index = firstRowReaching(top);
    if (top > 0 && index < m_ordered.size())
        m_anchor = Anchor{m_ordered.at(index)->messageID(), m_ordered.at(index)->y() - top};
    else
        m_anchor.reset();
}

void MessageList::keepAnchor() {
    if (m_atEnd && lastShown()) {
        showEnd();
        return;
    }
    const MessageRow* row = m_anchor ? m_rows.value(m_anchor->messageID) : nullptr;
    if (row)
        verticalScrollBar()->setValue(row->y() - m_anchor->offset);
}
