#include "ui/chat/InputBar.h"

#include "ui/SymbolHelp.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeChanges.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "ui/Accessibility.h"
#include "ui/Announcer.h"
#include "ui/FlowLayout.h"
#include "ui/FocusRing.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/GlassTile.h"
#include "ui/Symbols.h"
#include "ui/chat/AttachmentChip.h"
#include "ui/chat/BusyRow.h"
#include "ui/chat/MessageField.h"

#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// The chips' lines shown at once; the row scrolls through more.
constexpr int maxChipLines = 3;

constexpr int buttonSize = 36;
constexpr int buttonSymbolSize = 16;
constexpr qreal fieldRadius = 20;

// Spaces and tabs only: a text of line breaks still lights the button.
bool hasTextBesidesBlanks(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return !(c.isSpace() && c != u'\n' && c != u'\r' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator);
    });
}

QString circleStyle(const QColor& tint) {
    return QStringLiteral("QToolButton { background: rgba(%1, %2, %3, %4); border: none; border-radius: %5px; }")
        .arg(tint.red())
        .arg(tint.green())
        .arg(tint.blue())
        .arg(tint.alphaF())
        .arg(buttonSize / 2);
}
}

InputBar::InputBar(ChatModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(8);
    m_chipsRow = makeChipsRow();
    layout->addWidget(m_chipsRow);
    layout->addWidget(makeReadingLine());
    m_announcer = new Announcer(this);
    m_dictationError = new QLabel(this);
    m_dictationError->setObjectName(QStringLiteral("dictationError"));
    m_dictationError->setTextFormat(Qt::PlainText);
    m_dictationError->setWordWrap(true);
    m_dictationError->setFont(Look::font(Look::TextStyle::caption));
    Look::setForeground(m_dictationError, Look::failure());
    // On the frost, as the chat's error line: the backdrop alone may be too dark for red.
    m_dictationError->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 4px 10px; }")
                                        .arg(Look::frost().name(QColor::HexArgb)));
    m_dictationError->hide();
    layout->addWidget(m_dictationError);
    layout->addWidget(makeControls());

    connect(&m_model, &ChatModel::inputChanged, this, [this] {
        m_field->showText(m_model.input());
        syncSendButton();
    });
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_model.setInput(m_field->toPlainText()); });
    connect(m_field, &MessageField::submitted, this, &InputBar::send);
    connect(m_send, &QToolButton::clicked, this, &InputBar::send);
    connect(&m_model, &ChatModel::isBusyChanged, this, &InputBar::syncSendButton);
    connect(&m_model, &ChatModel::loadingAttachmentsChanged, this, [this] {
        syncChips();
        syncSendButton();
    });
    // The message list shows a refusal; while files load, this bar tells it with them.
    connect(&m_model, &ChatModel::errorChanged, this, [this] {
        if (m_model.loadingAttachments())
            m_refusal = m_model.error();
    });
    connect(&m_model, &ChatModel::pendingChanged, this, [this] {
        syncChips();
        syncSendButton();
        syncPlaceholder();
    });
    // A cleared style makes the send button take the new theme's accent.
    connect(&ThemeChanges::shared(), &ThemeChanges::changed, this, [this] {
        m_send->setStyleSheet(QString());
        syncSendButton();
    });
    m_field->showText(m_model.input());
    syncChips();
    syncSendButton();
    syncPlaceholder();
}

bool InputBar::canSend() const {
    if (m_model.isBusy() || m_model.loadingAttachments())
        return false;
    return hasTextBesidesBlanks(m_model.input()) || !m_model.pending().isEmpty();
}

void InputBar::send() {
    // Runs on; the model reports progress through its own state.
    m_model.send();
}

ClearScroller* InputBar::makeChipsRow() {
    auto* row = new QWidget;
    Accessibility::setRole(row, QAccessible::List);
    row->setAccessibleName(attachmentsName());
    // The chips wrap, so that each one stays in sight, up to a few lines; more scroll.
    m_chips = new FlowLayout(row, 8);
    // Room for the focus ring around a chip, which the row would cut.
    const int ring = FocusRing::reach;
    m_chips->setContentsMargins(ring, ring, ring, ring);
    m_scanning = new BusyRow(QStringLiteral("scanning"), QStringLiteral("cancelScan"), row);
    m_scanning->hide();
    connect(m_scanning, &BusyRow::cancelled, this, &InputBar::scanCancelled);
    m_chips->addWidget(m_scanning);
    ClearScroller* scroller = Layouts::clearScroller(row, this, ClearScroller::SidewaysWheel::any);
    scroller->setWidgetResizable(true);
    // A bar shows that more chips lie below the lines shown, as the message list's does.
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->installEventFilter(this);
    scroller->installEventFilter(this);
    return scroller;
}

// Chips made before the window showed measure themselves again once they are polished, and
// the row takes their new height; a narrower row takes more lines.
bool InputBar::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_chipsRow->widget() && event->type() == QEvent::LayoutRequest)
        || (watched == m_chipsRow && event->type() == QEvent::Resize))
        syncChipsRow();
    // A chip reached by the keyboard comes into view.
    if (event->type() == QEvent::FocusIn && qobject_cast<AttachmentChip*>(watched))
        m_chipsRow->ensureWidgetVisible(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

// A line of its own under the chips, so that the pages read stay in sight however many
// chips there are, with why Send waits.
QWidget* InputBar::makeReadingLine() {
    m_readingLine = new QWidget(this);
    auto* row = Layouts::row(m_readingLine, 0);
    m_reading = new BusyRow(QStringLiteral("readingFiles"), QStringLiteral("cancelLoading"), m_readingLine);
    connect(m_reading, &BusyRow::cancelled, this, [this] { m_model.cancelLoadingAttachments(); });
    row->addWidget(m_reading, 0, Qt::AlignLeft);
    m_readingLine->hide();
    m_readingPoll = new QTimer(this);
    m_readingPoll->setInterval(250);
    connect(m_readingPoll, &QTimer::timeout, this, &InputBar::syncReading);
    return m_readingLine;
}

QWidget* InputBar::makeControls() {
    auto* controls = new QWidget(this);
    auto* layout = Layouts::row(controls, 10);
    m_controls = layout;

    m_attach = circleButton(controls, QStringLiteral("attach"), QStringLiteral("paperclip"));
    SymbolHelp::set(m_attach, Lang::t(QStringLiteral("Datei anhängen: CSV, Text, PDF oder Bild"),
                                 QStringLiteral("Attach file: CSV, text, PDF or image"),
                                 QStringLiteral("Bifoga fil: CSV, text, PDF eller bild")));
    connect(m_attach, &QToolButton::clicked, this, &InputBar::attachRequested);
    layout->addWidget(m_attach, 0, Qt::AlignBottom);
    layout->addWidget(makeScanButton(controls), 0, Qt::AlignBottom);

    auto* fieldTile = new GlassTile(fieldRadius, std::nullopt, controls);
    auto* fieldLayout = new QHBoxLayout(fieldTile);
    fieldLayout->setContentsMargins(14, 10, 14, 10);
    m_field = new MessageField(fieldTile);
    m_field->setObjectName(QStringLiteral("input"));
    fieldLayout->addWidget(m_field);
    layout->addWidget(fieldTile, 1, Qt::AlignBottom);

    m_send = new QToolButton(controls);
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setFixedSize(buttonSize, buttonSize);
    m_send->setIconSize(QSize(buttonSymbolSize, buttonSymbolSize));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setAccessibleName(Lang::t(QStringLiteral("Senden"), QStringLiteral("Send"), QStringLiteral("Skicka")));
    layout->addWidget(m_send, 0, Qt::AlignBottom);
    return controls;
}

// A round button with a symbol, as the attach and scan buttons are.
QToolButton* InputBar::circleButton(QWidget* parent, const QString& name, const QString& symbol) const {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(buttonSize, buttonSize);
    button->setIconSize(QSize(buttonSymbolSize + 1, buttonSymbolSize + 1));
    button->setIcon(Symbols::icon(symbol, buttonSymbolSize + 1, palette().color(QPalette::WindowText),
                                  devicePixelRatioF()));
    button->setStyleSheet(circleStyle(Palette::aiBubble()));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton* InputBar::makeScanButton(QWidget* parent) {
    m_scan = circleButton(parent, QStringLiteral("scan"), QStringLiteral("doc.viewfinder"));
    SymbolHelp::set(m_scan, Lang::t(QStringLiteral("Mit dem Scanner scannen oder mit der Kamera fotografieren"),
                               QStringLiteral("Scan with a scanner or take a photo with a camera"),
                               QStringLiteral("Skanna med en skanner eller fota med en kamera")));
    m_scanMenu = new QMenu(m_scan);
    m_scanMenu->addAction(QString(), this, &InputBar::scanRequested);
    m_scanMenu->addAction(QString(), this, &InputBar::photoRequested);
    nameScanEntries();
    connect(m_scan, &QToolButton::clicked, this, &InputBar::showScanMenu);
    return m_scan;
}

// The entries speak the UI language of the moment the menu opens.
void InputBar::nameScanEntries() {
    const QList<QAction*> entries = m_scanMenu->actions();
    entries.at(0)->setText(Lang::t(QStringLiteral("Dokument scannen"), QStringLiteral("Scan document"),
                                   QStringLiteral("Skanna dokument")));
    entries.at(1)->setText(
        Lang::t(QStringLiteral("Foto aufnehmen"), QStringLiteral("Take photo"), QStringLiteral("Ta foto")));
}

void InputBar::showScanMenu() {
    nameScanEntries();
    const QPoint above(0, -m_scanMenu->sizeHint().height() - 4);
    m_scanMenu->popup(m_scan->mapToGlobal(above));
}

// Only the chips of attachments that came or went change: a chip keeps what it measured of
// its attachment for as long as the attachment waits.
void InputBar::syncChips() {
    QHash<QUuid, AttachmentChip*> gone;
    for (AttachmentChip* chip : std::as_const(m_attachmentChips))
        gone.insert(chip->attachmentID(), chip);
    QList<AttachmentChip*> chips;
    QStringList added;
    for (const ChatAttachment& attachment : m_model.pending()) {
        AttachmentChip* chip = gone.take(attachment.id);
        if (!chip) {
            chip = makeChip(attachment);
            added.append(attachment.name);
        }
        chips.append(chip);
    }
    announceArrivals(added);
    for (AttachmentChip* chip : std::as_const(gone)) {
        m_chips->removeWidget(chip);
        chip->hide();
        // Later: the chip may be the one whose button or key asked for this.
        chip->deleteLater();
    }
    for (int i = 0; i < chips.size(); ++i) {
        if (m_chips->indexOf(chips.at(i)) != i) {
            m_chips->removeWidget(chips.at(i));
            m_chips->insertWidget(i, chips.at(i));
        }
    }
    const bool changed = chips != m_attachmentChips;
    m_attachmentChips = chips;
    if (changed)
        orderTabChain();
    const bool loading = m_model.loadingAttachments();
    m_readingLine->setVisible(loading);
    if (loading)
        m_readingPoll->start();
    else
        m_readingPoll->stop();
    syncReading();
    syncChipsRow();
}

AttachmentChip* InputBar::makeChip(const ChatAttachment& attachment) {
    auto* chip = new AttachmentChip(attachment, m_chips->parentWidget());
    connect(chip, &AttachmentChip::removeRequested, this, &InputBar::removeAttachment);
    chip->installEventFilter(this);
    // A child added to a shown row would only show later, after the row's height below
    // was measured without it.
    chip->show();
    return chip;
}

// Tab goes left to right, top to bottom: the chips and the row's Cancel buttons, then the
// controls as they stand.
void InputBar::orderTabChain() {
    QWidget* before = m_attach->previousInFocusChain();
    while (before != this && isAncestorOf(before))
        before = before->previousInFocusChain();
    QList<QWidget*> chain(m_attachmentChips.begin(), m_attachmentChips.end());
    chain << m_reading->cancelButton() << m_scanning->cancelButton();
    for (int i = 0; i < m_controls->count(); ++i) {
        QWidget* control = m_controls->itemAt(i)->widget();
        if (control && control->focusPolicy() != Qt::NoFocus)
            chain.append(control);
        else if (control && control->isAncestorOf(m_field))
            chain.append(m_field);
    }
    for (QWidget* next : std::as_const(chain)) {
        QWidget::setTabOrder(before, next);
        before = next;
    }
}

QLabel* InputBar::readingLabel() const {
    return m_reading->label();
}

QToolButton* InputBar::cancelLoadingButton() const {
    return m_reading->cancelButton();
}

void InputBar::showScanning(bool scanning) {
    m_scanning->setText(Lang::t(QStringLiteral("Suche Scanner …"), QStringLiteral("Looking for a scanner …"),
                                QStringLiteral("Söker efter skanner …")));
    m_scanning->setVisible(scanning);
    syncChipsRow();
    // Past many chips the row would start out of sight.
    if (scanning)
        QTimer::singleShot(0, m_scanning, [this] { m_chipsRow->ensureWidgetVisible(m_scanning); });
}

void InputBar::syncChipsRow() {
    m_chipsRow->setVisible(!m_model.pending().isEmpty() || !m_scanning->isHidden());
    if (!m_chipsRow->isVisible())
        return;
    const QMargins margins = m_chips->contentsMargins();
    const int line = m_chips->sizeHint().height() - margins.top() - margins.bottom();
    const int mostLines = maxChipLines * line + (maxChipLines - 1) * m_chips->spacing() + margins.top() + margins.bottom();
    m_chipsRow->setFixedHeight(std::min(m_chips->heightForWidth(m_chipsRow->viewport()->width()), mostLines));
}

void InputBar::syncReading() {
    m_reading->setNote(Lang::t(QStringLiteral("Senden geht, sobald die Datei gelesen ist."),
                               QStringLiteral("You can send once the file is read."),
                               QStringLiteral("Du kan skicka när filen är läst.")));
    const LoadProgress::Pages pages = m_model.attachmentPages();
    if (pages.total == 0) {
        m_reading->setText(Lang::t(QStringLiteral("Lese Datei …"), QStringLiteral("Reading file …"),
                                   QStringLiteral("Läser fil …")));
        return;
    }
    m_reading->setText(Lang::t(QStringLiteral("Lese Datei … Seite %1 von %2"),
                               QStringLiteral("Reading file … page %1 of %2"),
                               QStringLiteral("Läser fil … sida %1 av %2"))
                           .arg(QString::number(pages.read), QString::number(pages.total)));
}

void InputBar::syncSendButton() {
    const bool live = canSend();
    const QString symbol = m_model.isBusy() ? QStringLiteral("hourglass") : QStringLiteral("arrow.up");
    // Called on every key press: restyle only when the look changes.
    if (m_send->property("symbol").toString() == symbol && m_send->isEnabled() == live && !m_send->styleSheet().isEmpty())
        return;
    QColor tint = live ? Palette::user() : QColor(Qt::gray);
    if (!live)
        tint.setAlphaF(0.6f);
    m_send->setIcon(Symbols::icon(symbol, buttonSymbolSize, Qt::white, devicePixelRatioF()));
    m_send->setProperty("symbol", symbol);
    m_send->setStyleSheet(circleStyle(tint));
    m_send->setEnabled(live);
}

// The placeholder names the field for a screen reader too; with several attachments the name
// says how many the question is about.
void InputBar::syncPlaceholder() {
    const qsizetype attachments = m_model.pending().size();
    m_field->setPlaceholderText(attachments == 0
        ? Lang::t(QStringLiteral("Nachricht schreiben …"), QStringLiteral("Write a message …"), QStringLiteral("Skriv ett meddelande …"))
        : Lang::t(QStringLiteral("Frage zum Anhang …"), QStringLiteral("Question about the attachment …"), QStringLiteral("Fråga om bilagan …")));
    const QString count = QString::number(attachments);
    Accessibility::setName(m_field, attachments < 2 ? m_field->placeholderText()
                                                    : Lang::t(QStringLiteral("Frage zu den ") + count + QStringLiteral(" Anhängen …"),
                                                              QStringLiteral("Question about the ") + count + QStringLiteral(" attachments …"),
                                                              QStringLiteral("Fråga om de ") + count + QStringLiteral(" bilagorna …")));
}

void InputBar::placeVoiceButtons(QToolButton* mic, QToolButton* talk) {
    const int sendAt = m_controls->indexOf(m_send);
    m_controls->insertWidget(sendAt, talk, 0, Qt::AlignBottom);
    m_controls->insertWidget(sendAt, mic, 0, Qt::AlignBottom);
    orderTabChain();
}

QString InputBar::roundButtonStyle(const QColor& tint) {
    return circleStyle(tint);
}

void InputBar::showDictationError(const std::optional<QString>& error) {
    m_dictationError->setText(error.value_or(QString()));
    m_dictationError->setVisible(error.has_value());
    if (error)
        m_announcer->say(*error);
}

// Files come from a dialog, a drop or another program, away from the keyboard: a screen
// reader is told which came, all files of one choice at once when their reading ends (told
// one by one, each file's notice replaced the one before), and with them the files refused
// (two notices at once, and a screen reader speaks only one).
void InputBar::announceArrivals(const QStringList& added) {
    m_unannounced.append(added);
    if (m_model.loadingAttachments())
        return;
    QStringList notice;
    if (const std::optional<QString> refusal = std::exchange(m_refusal, std::nullopt))
        notice.append(*refusal);
    if (!m_unannounced.isEmpty())
        notice.append(attachmentsName() + QStringLiteral(": ") + std::exchange(m_unannounced, {}).join(QStringLiteral(", ")));
    if (!notice.isEmpty())
        m_announcer->say(notice.join(u'\n'));
}

QString InputBar::attachmentsName() {
    return Lang::t(QStringLiteral("Anhänge"), QStringLiteral("Attachments"), QStringLiteral("Bilagor"));
}

// A chip taken off by the keyboard hands the focus to the next chip, or back to the input.
void InputBar::removeAttachment(const QUuid& id) {
    const auto removed = std::find_if(m_attachmentChips.cbegin(), m_attachmentChips.cend(),
                                      [&](const AttachmentChip* chip) { return chip->attachmentID() == id; });
    const qsizetype at = removed - m_attachmentChips.cbegin();
    const bool hadFocus = removed != m_attachmentChips.cend() && (*removed)->hasFocus();
    AttachmentChip* next = m_attachmentChips.value(at + 1);
    QList<ChatAttachment> kept = m_model.pending();
    kept.removeIf([&](const ChatAttachment& attachment) { return attachment.id == id; });
    m_model.setPending(kept);
    if (!hadFocus)
        return;
    if (next && m_attachmentChips.contains(next))
        next->setFocus(Qt::TabFocusReason);
    else
        m_field->setFocus(Qt::TabFocusReason);
}
