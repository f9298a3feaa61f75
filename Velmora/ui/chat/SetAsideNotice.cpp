/*
 * Shows a tinted tile with one sentence per file that was set aside, and a button that closes it.
 * The caller passes the list in, usually fitting what filesSetAsideAtStart gathers from the two
 * stores, and the text is fixed from then on. An empty list gives a notice that stays hidden.
 */
#include "ui/chat/SetAsideNotice.h"

#include "engine/Lang.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "ui/Look.h"
#include "ui/Surface.h"
#include "ui/SymbolHelp.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
const QColor noticeOrange = QColor::fromRgbF(0.95f, 0.55f, 0.1f);
constexpr int symbolSize = 16;

// The same orange as the symbol at 12 percent opacity, so that the background behind the tile
// shows through.
QColor wash() {
    QColor colour = noticeOrange;
    colour.setAlphaF(0.12f);
    return colour;
}
}

SetAsideNotice::SetAsideNotice(const QList<File>& files, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("setAsideNotice"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 0, 12, 6);
    auto* tile = new Surface(wash(), Surface::Corners::all(10), this);
    outer->addWidget(tile);
    m_text = new QLabel(tile);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(10, 8, 8, 8);
    layout->setSpacing(8);
    auto* symbol = new QLabel(tile);
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), symbolSize, noticeOrange,
                                      devicePixelRatioF()));
    layout->addWidget(symbol, 0, Qt::AlignTop);

    QStringList sentences;
    for (const File& file : files)
        sentences.append(sentence(file));
    m_text->setText(sentences.join(u'\n'));
    // Names and paths are shown literally; as rich text, a "<" in a path could be read as the
    // start of a tag.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // Lets the user copy the path out of the sentence.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(Look::font(Look::TextStyle::caption));
    layout->addWidget(m_text, 1);

    auto* close = new QToolButton(tile);
    close->setObjectName(QStringLiteral("closeNotice"));
    close->setAutoRaise(true);
    close->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), symbolSize, Look::secondary(), devicePixelRatioF()));
    SymbolHelp::set(close, Lang::t(QStringLiteral("Schließen"), QStringLiteral("Close"), QStringLiteral("Stäng")));
    // Closing only hides the notice: the widget stays with its parent, and text() still answers.
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    layout->addWidget(close, 0, Qt::AlignTop);
    // Hidden explicitly when there is nothing to tell, so that showing the parent later does not
    // bring up an empty tile.
    setVisible(!files.isEmpty());
}

QList<SetAsideNotice::File> SetAsideNotice::filesSetAsideAtStart() {
    QList<File> files;
    for (const auto& [name, path] : {std::pair{QStringLiteral("context.json"), ContextStore::shared().setAsidePath()},
                                     std::pair{QStringLiteral("chats.json"), ChatHistory::shared().setAsidePath()}}) {
        // An empty path means that the store set nothing aside.
        if (!path.isEmpty())
            files.append({name, path});
    }
    return files;
}

QString SetAsideNotice::text() const {
    return m_text->text();
}

QString SetAsideNotice::sentence(const File& file) {
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%2" inside the file name would itself be replaced by the path.
    return Lang::t(QStringLiteral("„%1“ ließ sich nicht lesen und wurde beiseitegelegt. Die alte Datei liegt unter %2."),
                   QStringLiteral("“%1” could not be read and was set aside. The old file is %2."),
                   QStringLiteral("”%1” kunde inte läsas och lades undan. Den gamla filen ligger i %2."))
        .arg(file.name, file.asidePath);
}
