#include "ui/chat/ChatView.h"

#include "engine/AppSettings.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/EndingGate.h"
#include "ui/AppBackdrop.h"
#include "ui/GlassTile.h"
#include "ui/Layouts.h"
#include "ui/TabChain.h"
#include "ui/chat/AttachmentDialog.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/ChatHistoryView.h"
#include "ui/chat/DropHighlight.h"
#include "ui/chat/EmptyChatState.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/SetAsideNotice.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/settings/SettingsView.h"
#include "ui/chat/VoiceControls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QShortcut>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr std::chrono::milliseconds scanMenuDelay{400};
// A turn whose change is made only has its answer to write: well within the quit's grace.
constexpr int changeAnswerMs = 2000;
constexpr unsigned long turnPollMs = 5;

QString chooseSavePathWithDialog(QWidget* parent, const GeneratedFile& file) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString filter = QStringLiteral("*.") + extension(file.format);
    return QFileDialog::getSaveFileName(parent, QString(), folder + u'/' + file.name, filter);
}

QString phraseFor(Lang target) {
    switch (target) {
    case Lang::de:
        return Lang::t(QStringLiteral("auf Deutsch"), QStringLiteral("into German"), QStringLiteral("till tyska"));
    case Lang::en:
        return Lang::t(QStringLiteral("auf Englisch"), QStringLiteral("into English"), QStringLiteral("till engelska"));
    case Lang::sv:
        return Lang::t(QStringLiteral("auf Schwedisch"), QStringLiteral("into Swedish"), QStringLiteral("till svenska"));
    }
    return {};
}

QString summarizeInstruction(const ChatRequest& item) {
    if (!item.files.isEmpty())
        return Lang::t(QStringLiteral("Fasse den Anhang zusammen."), QStringLiteral("Summarise the attachment."),
                       QStringLiteral("Sammanfatta bilagan."));
    return Lang::t(QStringLiteral("Fasse zusammen: "), QStringLiteral("Summarise: "), QStringLiteral("Sammanfatta: "))
        + item.text;
}

QString translateInstruction(const ChatRequest& item) {
    const QString phrase = ChatView::targetPhrase(item.text);
    if (!item.files.isEmpty())
        return Lang::t(QStringLiteral("Übersetze den Anhang %1."), QStringLiteral("Translate the attachment %1."),
                       QStringLiteral("Översätt bilagan %1."))
            .arg(phrase);
    return Lang::t(QStringLiteral("Übersetze %1: "), QStringLiteral("Translate %1: "), QStringLiteral("Översätt %1: "))
               .arg(phrase)
        + item.text;
}
}

ChatView::ChatView(QWidget* parent)
    : QWidget(parent),
      m_model(new ChatModel(this)),
      m_examples(EmptyChatState::examples(Lang::ui())),
      m_dialogs{[attaching = std::make_shared<AttachmentDialog>()](QWidget* parent) { return attaching->choose(parent); },
                chooseSavePathWithDialog} {
    // Made first, so it lies under everything else.
    m_backdrop = new AppBackdrop(this);
    auto* layout = Layouts::column(this, 0);
    m_header = new ChatHeader(*m_model, this);
    layout->addWidget(m_header);
    m_setAsideNotice = new SetAsideNotice(SetAsideNotice::filesSetAsideAtStart(), this);
    layout->addWidget(m_setAsideNotice);
    m_list = new MessageList(*m_model, this);
    m_emptyState = new EmptyChatState(*m_model, m_examples);
    m_list->setEmptyState(m_emptyState);
    layout->addWidget(m_list, 1);
    m_inputBar = new InputBar(*m_model, this);
    layout->addWidget(m_inputBar);
    m_dropHighlight = new DropHighlight(this);
    setAcceptDrops(true);

    connect(m_list, &MessageList::saveFileRequested, this, &ChatView::saveFile);
    connect(m_emptyState, &EmptyChatState::exampleChosen, this,
            [this] { m_inputBar->field()->setFocus(Qt::OtherFocusReason); });
    connect(m_inputBar, &InputBar::attachRequested, this, &ChatView::attachChosenFiles);
    connect(m_inputBar, &InputBar::scanRequested, this, [this] { scanDocument(); });
    connect(m_inputBar, &InputBar::scanCancelled, this, &ChatView::cancelScan);
    connect(m_inputBar, &InputBar::photoRequested, this, [this] { takePhoto(); });
    connect(m_header, &ChatHeader::historyRequested, this, &ChatView::showHistory);
    connect(m_header, &ChatHeader::settingsToggled, this, &ChatView::toggleSettings);
    m_settingsEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &ChatView::closeSettings,
                                     Qt::WidgetWithChildrenShortcut);
    m_settingsEscape->setEnabled(false);
    // Each message's buttons come before its text in the Tab chain: one key reaches the answer.
    new QShortcut(QKeySequence(newestAnswerKey), this, m_list, &MessageList::focusNewestAnswer,
                  Qt::WidgetWithChildrenShortcut);
    // Tab walks back from an answer through every message before it.
    new QShortcut(QKeySequence(inputKey), this, this, &ChatView::focusInput, Qt::WidgetWithChildrenShortcut);
    m_inputBar->field()->setAccessibleDescription(keysHelp());
    // Every turn is saved when it ends, also one that failed.
    connect(m_model, &ChatModel::isBusyChanged, this, [this] {
        if (m_model->isBusy())
            m_changesBeforeTurn = EndingGate::commits();
        else
            m_model->saveChat();
    });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ChatView::keepOnQuit);
    // After the saving above: talk mode reads the answer once the chat is saved.
    m_voiceControls = new VoiceControls(*m_model, *m_inputBar, this);
}

// Closing the app during a turn keeps the chat as it stands, the question included. A change
// the turn already made for the user (an event written) is kept with its answer; one still on
// its way is not made any more.
void ChatView::keepOnQuit() {
    if (EndingGate::close() != m_changesBeforeTurn)
        awaitTurnEnd(QDeadlineTimer(changeAnswerMs));
    m_model->stopTurn();
}

// Only what the turn's own work posted is delivered: no input, and nothing from the display,
// which may be gone.
void ChatView::awaitTurnEnd(const QDeadlineTimer& deadline) {
    while (m_model->isBusy() && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        if (m_model->isBusy())
            QThread::msleep(turnPollMs);
    }
}

QString ChatView::keysHelp() {
    return Lang::t(QStringLiteral("Alt+Pfeil nach oben: zur neuesten Antwort; Alt+Pfeil nach unten: zurück hierher"),
                   QStringLiteral("Alt+Up: to the newest answer; Alt+Down: back here"),
                   QStringLiteral("Alt+Uppåtpil: till det senaste svaret; Alt+Nedåtpil: tillbaka hit"));
}

QString ChatView::targetPhrase(const QString& text) {
    const Lang ui = Lang::ui();
    if (Lang::detect(text, ui) != ui)
        return phraseFor(ui);
    return phraseFor(ui == Lang::en ? Lang::de : Lang::en);
}

void ChatView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    m_dropHighlight->show();
    m_dropHighlight->raise();
}

void ChatView::dragLeaveEvent(QDragLeaveEvent*) {
    m_dropHighlight->hide();
}

// Every drop is taken; files that cannot be read say so in the error line.
void ChatView::dropEvent(QDropEvent* event) {
    m_dropHighlight->hide();
    event->acceptProposedAction();
    m_model->addAttachments(event->mimeData()->urls());
}

void ChatView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_dropHighlight->setGeometry(rect());
    m_backdrop->setGeometry(rect());
}

SettingsPanel* ChatView::settingsPanel() const {
    return m_settings;
}

ChatHistoryView* ChatView::historyView() const {
    return m_history;
}

SettingsView* ChatView::settingsForm() const {
    return m_settingsForm;
}

// In place under the header; the conversation and the panel share the height meanwhile.
// Made afresh at each opening, so it shows what the settings hold now.
void ChatView::toggleSettings() {
    if (m_settings) {
        delete m_settings;
        m_settingsEscape->setEnabled(false);
        return;
    }
    m_settings = new SettingsPanel(this);
    connect(m_settings, &SettingsPanel::moreRequested, this, &ChatView::showSettingsForm);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(m_header) + 1, m_settings);
    TabChain::placeAfter(m_header, m_settings);
    m_settingsEscape->setEnabled(true);
}

void ChatView::closeSettings() {
    if (!m_settings)
        return;
    toggleSettings();
    m_header->settingsButton()->setFocus(Qt::ShortcutFocusReason);
}

void ChatView::showHistory() {
    if (m_history)
        return;
    // The keyboard goes on in the chat just opened, not on the button that showed the list:
    // the window gives it to the input when the sheet is gone.
    m_history = new ChatHistoryView(
        [this](const SavedChat& chat) {
            m_model->open(chat);
            focusInput();
        },
        systemClock(), this);
    m_history->setAttribute(Qt::WA_DeleteOnClose);
    m_history->open();
}

void ChatView::showSettingsForm() {
    if (m_settingsForm)
        return;
    m_settingsForm = new SettingsView(AppSettings::shared(), this);
    m_settingsForm->setAttribute(Qt::WA_DeleteOnClose);
    m_settingsForm->open();
}

QCoro::Task<> ChatView::takeRequest(ChatRequest item) {
    QPointer<ChatView> self(this);
    const bool fillsInput = item.action == ChatRequest::Action::summarize || item.action == ChatRequest::Action::translate
        || item.action == ChatRequest::Action::send;
    if (fillsInput && !item.files.isEmpty()) {
        auto attaching = m_model->addAttachments(item.files);
        co_await attaching;
        if (!self)
            co_return;
        // Files that were all refused leave the input as it was: an instruction for them
        // would apply to attachments an earlier request left waiting.
        const auto attached = [this](const QUrl& file) { return m_model->holdsAttachmentFrom(file); };
        if (std::none_of(item.files.cbegin(), item.files.cend(), attached))
            co_return;
    }
    switch (item.action) {
    case ChatRequest::Action::summarize:
        fillInput(summarizeInstruction(item));
        break;
    case ChatRequest::Action::translate:
        fillInput(translateInstruction(item));
        break;
    case ChatRequest::Action::send:
        if (!item.text.isEmpty())
            fillInput(item.text);
        break;
    case ChatRequest::Action::ask:
        break;
    case ChatRequest::Action::scan:
        // The menu opens a moment after the window came to the front. A timer owned by the
        // bar, not a suspended wait, so nothing is left behind when the view goes first.
        QTimer::singleShot(scanMenuDelay, m_inputBar, &InputBar::showScanMenu);
        co_return;
    case ChatRequest::Action::translator:
        co_return;
    }
    focusInput();
}

// A question the user was typing stays: the request's text comes after it, on a line of its
// own. What an earlier request wrote there, untouched since, is no draft and gives way.
void ChatView::fillInput(const QString& text) {
    QString draft = m_model->input();
    if (draft.trimmed().isEmpty() || draft == m_requestText) {
        m_requestText = text;
        m_model->setInput(text);
        return;
    }
    while (draft.back().isSpace())
        draft.chop(1);
    m_requestText.clear();
    m_model->setInput(draft + u'\n' + text);
}

void ChatView::focusInput() {
    m_inputBar->field()->setFocus(Qt::OtherFocusReason);
}

// Once files are chosen the next keys are the question about them: the keyboard leaves the
// paperclip, where a space would open the dialog again.
void ChatView::attachChosenFiles() {
    const QList<QUrl> files = m_dialogs.chooseAttachments(this);
    if (files.isEmpty())
        return;
    focusInput();
    m_model->addAttachments(files);
}

// A second request while one scan runs changes nothing: its row shows already.
QCoro::Task<> ChatView::scanDocument() {
    if (m_scan)
        co_return;
    const std::stop_source stop;
    m_scan = stop;
    m_inputBar->showScanning(true);
    QPointer<ChatView> self(this);
    auto scanning = CameraImport::scan(QDateTime::currentDateTimeUtc(), stop.get_token(), m_scanPage);
    const CameraImport::Imported imported = co_await scanning;
    // A cancelled scan was let go of when Cancel was clicked, whatever it brought since.
    if (!self || stop.stop_requested())
        co_return;
    m_scan.reset();
    m_inputBar->showScanning(false);
    attachImported(imported);
}

// The row goes at once; a search SANE cannot break off ends on the worker unseen.
void ChatView::cancelScan() {
    if (!m_scan)
        return;
    m_scan->request_stop();
    m_scan.reset();
    m_inputBar->showScanning(false);
}

QCoro::Task<> ChatView::takePhoto() {
    QPointer<ChatView> self(this);
    auto taking = CameraImport::photo(QDateTime::currentDateTimeUtc());
    const CameraImport::Imported imported = co_await taking;
    if (self)
        attachImported(imported);
}

void ChatView::attachImported(const CameraImport::Imported& imported) {
    if (imported.failure)
        m_model->setError(*imported.failure);
    if (imported.file)
        m_model->addAttachments({QUrl::fromLocalFile(*imported.file)});
}

void ChatView::saveFile(const GeneratedFile& file) {
    const QString path = m_dialogs.chooseSavePath(this, file);
    if (path.isEmpty())
        return;
    const FileOutcome outcome = AtomicFile::write(path, file.data, AtomicFile::Access::userDocument);
    // A save that failed must not pass for one that worked.
    if (!outcome.ok)
        m_model->setError(Lang::t(QStringLiteral("Datei nicht gesichert: "), QStringLiteral("File not saved: "),
                                  QStringLiteral("Filen sparades inte: "))
                          + outcome.error);
}
