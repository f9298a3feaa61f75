#include "ui/chat/ChatView.h"

#include "app/AvailabilityBanner.h"
#include "app/Palette.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "platform/store/AtomicFile.h"
#include "ui/Tile.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/MessageList.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr qreal headerRadius = 22;

QString chooseWithDialog(QWidget* parent, const GeneratedFile& file) {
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
}

ChatView::ChatView(QWidget* parent)
    : QWidget(parent), m_model(new ChatModel(this)), m_chooseSavePath(chooseWithDialog) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    m_list = new MessageList(*m_model, this);
    layout->addWidget(m_list, 1);
    m_inputBar = new InputBar(*m_model, this);
    layout->addWidget(m_inputBar);

    connect(m_list, &MessageList::saveFileRequested, this, &ChatView::saveFile);
    // Every turn is saved when it ends, also one that failed.
    connect(m_model, &ChatModel::isBusyChanged, this, [this] {
        if (!m_model->isBusy())
            m_model->saveChat();
    });
    connect(&AppInbox::shared(), &AppInbox::itemChanged, this, &ChatView::takeInboxItem);
    // A request that came before this view existed (the URL of the first start) is taken
    // too, once the window around the view is built.
    if (AppInbox::shared().item())
        QTimer::singleShot(0, this, &ChatView::takeInboxItem);
}

QWidget* ChatView::makeHeader() {
    auto* frame = new QWidget(this);
    auto* outer = new QHBoxLayout(frame);
    outer->setContentsMargins(12, 4, 12, 6);
    auto* tile = new Tile(Palette::aiBubble(), Tile::Corners::all(headerRadius), frame);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 8, 14, 8);
    row->addWidget(new AvailabilityBanner(tile));
    row->addStretch(1);
    outer->addWidget(tile);
    return frame;
}

void ChatView::takeInboxItem() {
    if (const std::optional<AppInbox::Item> item = AppInbox::shared().item())
        handleInbox(*item);
}

// Nothing from outside reaches the model on its own: every request only fills the input
// and waits for the user's Send.
void ChatView::handleInbox(const AppInbox::Item& item) {
    AppInbox::shared().setItem(std::nullopt);
    switch (item.action) {
    case AppInbox::Action::summarize:
        m_model->setInput(Lang::t(QStringLiteral("Fasse zusammen: "), QStringLiteral("Summarise: "), QStringLiteral("Sammanfatta: "))
                          + item.text);
        focusInput();
        break;
    case AppInbox::Action::translate: {
        const QString phrase = targetPhrase(item.text);
        m_model->setInput(Lang::t(QStringLiteral("Übersetze %1: "), QStringLiteral("Translate %1: "), QStringLiteral("Översätt %1: "))
                              .arg(phrase)
                          + item.text);
        focusInput();
        break;
    }
    case AppInbox::Action::send:
        if (!item.text.isEmpty())
            m_model->setInput(item.text);
        focusInput();
        break;
    case AppInbox::Action::ask:
        focusInput();
        break;
    case AppInbox::Action::scan:
    case AppInbox::Action::translator:
        break;
    }
}

QString ChatView::targetPhrase(const QString& text) {
    const Lang ui = Lang::ui();
    const Lang written = Lang::detect(text, ui);
    if (written != ui)
        return phraseFor(ui);
    return phraseFor(ui == Lang::en ? Lang::de : Lang::en);
}

void ChatView::focusInput() {
    m_inputBar->field()->setFocus(Qt::OtherFocusReason);
}

void ChatView::saveFile(const GeneratedFile& file) {
    const QString path = m_chooseSavePath(this, file);
    if (path.isEmpty())
        return;
    const FileOutcome outcome = AtomicFile::write(path, file.data);
    // A save that failed must not pass for one that worked.
    if (!outcome.ok)
        m_model->setError(Lang::t(QStringLiteral("Datei nicht gesichert: "), QStringLiteral("File not saved: "),
                                  QStringLiteral("Filen sparades inte: "))
                          + outcome.error);
}
