/*
 * Builds the column shown in an empty chat: avatar, greeting tile, saved-chats tile and example
 * buttons. The fixed parts are made once in the constructor, while the core-knowledge line and the
 * saved-chats line are refilled from the shared ContextStore and ChatHistory whenever those signal
 * a change. A line whose count is zero is hidden. A click on an example writes it to the model's
 * input and then emits exampleChosen(), so the owner can move the focus.
 */
#include "ui/chat/EmptyChatState.h"

#include "ui/theme/Palette.h"
#include "engine/ChatModel.h"
#include "engine/NoteCount.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/Surface.h"
#include "ui/SymbolLabel.h"
#include "ui/chat/Avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int avatarSize = 56;
constexpr int textWidth = 420;
constexpr int tilePadding = 14;

// A wrapping text in the middle of the column: aligned in a layout item it would keep the
// height of one line.
QWidget* centred(QWidget* content) {
    // The layout makes the content a child of this row. syncSavedChatsLine() relies on that when
    // it hides the tile's parent, so a tile placed without this row would take its real parent
    // with it.
    auto* row = new QWidget(content->parentWidget());
    auto* layout = Layouts::row(row, 0);
    layout->addStretch(1);
    layout->addWidget(content);
    layout->addStretch(1);
    return row;
}

QString capsuleStyle() {
    const QColor wash = Palette::aiBubble();
    QColor hover = wash;
    // The hover wash is 2.2 times as opaque, capped at fully opaque: an alpha of 0.2 becomes 0.44,
    // and 0.5 becomes 1.0 instead of an invalid 1.1.
    hover.setAlphaF(std::min(1.0f, wash.alphaF() * 2.2f));
    // HexArgb keeps the alpha in the colour name; the default format would drop it and make both
    // washes opaque.
    return QStringLiteral("QPushButton { background: %1; border: none; border-radius: 13px; padding: 7px 14px; }"
                          "QPushButton:hover { background: %2; }")
        .arg(wash.name(QColor::HexArgb), hover.name(QColor::HexArgb));
}
}

// The model is held by reference and used at each click on an example, so it has to outlive this
// widget.
EmptyChatState::EmptyChatState(ChatModel& model, const QStringList& examples, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = Layouts::column(this, 14);
    column->setContentsMargins(0, 40, 0, 0);
    column->addWidget(new Avatar(false, avatarSize, this), 0, Qt::AlignHCenter);

    // The words stand on a frosted tile: the backdrop alone is too busy to read them on.
    auto* tile = new Surface(Palette::aiBubble(), Surface::Corners::all(16), this);
    // The padding is added on both sides, 420 + 2 * 14 = 448, which leaves exactly the
    // introduction's fixed width inside.
    tile->setFixedWidth(textWidth + 2 * tilePadding);
    auto* words = Layouts::column(tile, 8);
    words->setContentsMargins(tilePadding, 12, tilePadding, 12);
    auto* greeting = new QLabel(
        Lang::t(QStringLiteral("Frag mich etwas"), QStringLiteral("Ask me anything"), QStringLiteral("Fråga mig vad som helst")),
        tile);
    greeting->setFont(Look::font(Look::TextStyle::title2, QFont::DemiBold));
    words->addWidget(greeting, 0, Qt::AlignHCenter);

    auto* intro = new QLabel(
        Lang::t(QStringLiteral("Ich antworte lokal auf deinem Gerät. Für Aktuelles suche ich im Internet, Texte kann "
                               "ich übersetzen, zusammenfassen oder umformulieren."),
                QStringLiteral("I answer locally on your device. For current topics I search the web, and I can "
                               "translate, summarise or rewrite texts."),
                QStringLiteral("Jag svarar lokalt på din enhet. För aktuella frågor söker jag på webben, och jag kan "
                               "översätta, sammanfatta eller skriva om texter.")),
        tile);
    intro->setObjectName(QStringLiteral("introduction"));
    intro->setFont(Look::font(Look::TextStyle::callout));
    Look::setForeground(intro, Look::secondary());
    intro->setAlignment(Qt::AlignHCenter);
    intro->setWordWrap(true);
    // A wrapping label takes the width it is given, not the one it could use.
    intro->setFixedWidth(textWidth);
    words->addWidget(intro);

    // Made without text; syncCoreLine() fills it and decides whether it shows.
    m_core = new SymbolLabel(Look::TextStyle::callout, Look::secondary(), tile);
    m_core->setObjectName(QStringLiteral("coreLine"));
    words->addWidget(m_core, 0, Qt::AlignHCenter);
    column->addWidget(centred(tile));
    // This call also creates m_savedTile and m_saved, so it must come before the first
    // syncSavedChatsLine().
    column->addWidget(centred(makeSavedChatsTile()));
    addExamples(examples);

    // Both stores are shared objects. With this widget as the receiver, Qt drops the connections
    // when it is destroyed.
    connect(&ChatHistory::shared(), &ChatHistory::chatsChanged, this, &EmptyChatState::syncSavedChatsLine);
    connect(&ContextStore::shared(), &ContextStore::windowsChanged, this, &EmptyChatState::syncCoreLine);
    connect(&ContextStore::shared(), &ContextStore::entriesChanged, this, &EmptyChatState::syncCoreLine);
    // The signals report later changes only, so both lines are brought up to date once by hand.
    // Without this they would stand empty until a store next changed.
    syncCoreLine();
    syncSavedChatsLine();
}

QStringList EmptyChatState::examples(Lang lang) {
    // With no default case, a compiler can warn when a language is added to Lang but not here.
    switch (lang) {
    case Lang::de:
        return {QStringLiteral("Wie wird das Wetter morgen?"), QStringLiteral("Wer ist der aktuelle Bundeskanzler?"),
                QStringLiteral("Übersetze ins Schwedische: Guten Morgen"), QStringLiteral("Wie funktioniert eine Wärmepumpe?")};
    case Lang::en:
        return {QStringLiteral("What will the weather be like tomorrow?"),
                QStringLiteral("Who is the current Prime Minister of the UK?"),
                QStringLiteral("Translate into Swedish: Good morning"), QStringLiteral("How does a heat pump work?")};
    case Lang::sv:
        return {QStringLiteral("Hur blir vädret i morgon?"), QStringLiteral("Vem är Sveriges statsminister just nu?"),
                QStringLiteral("Översätt till tyska: God morgon"), QStringLiteral("Hur fungerar en värmepump?")};
    }
    // Answers a value that no case names; addExamples() then simply makes no buttons.
    return {};
}

// Counted as the core-knowledge tile counts them: one note is "1 Notiz".
QString EmptyChatState::coreText(int notes) {
    const QString counted = NoteCount::text(notes);
    return Lang::t(QStringLiteral("Grundwissen ist immer aktiv: ") + counted + QStringLiteral(" über dich."),
                   QStringLiteral("Core knowledge is always active: ") + counted + QStringLiteral(" about you."),
                   QStringLiteral("Grundkunskap är alltid aktiv: ") + counted + QStringLiteral(" om dig."));
}

QString EmptyChatState::savedChatsText(int chats) {
    const QString n = QString::number(chats);
    // The ending changes with the count: 1 gives "1 gespeicherten Chat", 3 gives "3 gespeicherte
    // Chats", and in Swedish "sparad chatt" or "sparade chattar". Zero would take the plural, but
    // the line is hidden then.
    const bool one = chats == 1;
    return Lang::t(QStringLiteral("Du hast ") + n + QStringLiteral(" gespeicherte")
                       + (one ? QStringLiteral("n Chat") : QStringLiteral(" Chats"))
                       + QStringLiteral(". Über den Uhr-Knopf oben machst du dort weiter, mit allem, was sich der Chat "
                                        "gemerkt hat."),
                   QStringLiteral("You have ") + n + QStringLiteral(" saved chat") + (one ? QString() : QStringLiteral("s"))
                       + QStringLiteral(". Use the clock button at the top to continue one, with everything it remembers."),
                   QStringLiteral("Du har ") + n + QStringLiteral(" sparad")
                       + (one ? QStringLiteral(" chatt") : QStringLiteral("e chattar"))
                       + QStringLiteral(". Med klockknappen högst upp fortsätter du, med allt som chatten minns."));
}

QString EmptyChatState::shownCoreLine() const {
    // isHidden() is about the label's own state, so the text is returned even while the window
    // around it is not on screen. isVisible() would be false then.
    return m_core->isHidden() ? QString() : m_core->text();
}

QString EmptyChatState::shownSavedChatsLine() const {
    // The row around the tile is what gets hidden, so the row is asked; the tile itself would not
    // report it.
    return m_savedTile->parentWidget()->isHidden() ? QString() : m_saved->text();
}

// Returns the bare tile. The caller has to put it into a row of its own, because the tile's
// visibility is switched through its parent.
QWidget* EmptyChatState::makeSavedChatsTile() {
    m_savedTile = new Surface(Palette::aiBubble(), Surface::Corners::all(16), this);
    m_savedTile->setFixedWidth(textWidth + 2 * tilePadding);
    auto* layout = new QHBoxLayout(m_savedTile);
    layout->setContentsMargins(14, 8, 14, 8);
    m_saved = new SymbolLabel(Look::TextStyle::callout, palette().color(QPalette::WindowText), m_savedTile);
    m_saved->setObjectName(QStringLiteral("savedChatsLine"));
    // The sentence is longer than one line, so it wraps inside the fixed tile: 448 less 14 on each
    // side leaves 420 pixels.
    m_saved->setWrapping(true);
    layout->addWidget(m_saved);
    return m_savedTile;
}

// Appends to the layout the constructor installed, so it can run only after that.
void EmptyChatState::addExamples(const QStringList& examples) {
    auto* buttons = new QWidget(this);
    auto* column = Layouts::column(buttons, 8);
    for (const QString& example : examples) {
        auto* button = new QPushButton(example, buttons);
        button->setFont(Look::font(Look::TextStyle::callout));
        button->setStyleSheet(capsuleStyle());
        button->setCursor(Qt::PointingHandCursor);
        // Only fills the field, which then takes the focus: the user sends it like any
        // typed text.
        connect(button, &QPushButton::clicked, this, [this, example] {
            // The lambda holds its own copy of the prompt, since the list may be gone by the time
            // of the click. The input is filled before the signal, so whoever reacts finds the
            // text in place.
            m_model.setInput(example);
            emit exampleChosen();
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
        m_exampleButtons.append(button);
    }
    layout()->addWidget(buttons);
    // QLayout::addWidget() takes no alignment, unlike the box layout's own version, so it is set
    // in a second step.
    layout()->setAlignment(buttons, Qt::AlignHCenter);
}

void EmptyChatState::syncCoreLine() {
    const ContextStore& store = ContextStore::shared();
    const std::optional<ContextWindow> core = store.coreWindow();
    // A missing core window counts as zero notes, the same as an empty one.
    const int notes = core ? int(store.notes(*core).size()) : 0;
    m_core->setContent(QStringLiteral("pin.fill"), coreText(notes));
    // The text is set even for zero notes, but the line is hidden then, so a count of zero is not
    // shown.
    m_core->setVisible(notes > 0);
}

void EmptyChatState::syncSavedChatsLine() {
    // The count is read afresh on every signal instead of being kept here, so it cannot drift from
    // the history.
    const int chats = int(ChatHistory::shared().chats().size());
    m_saved->setContent(QStringLiteral("clock.arrow.circlepath"), savedChatsText(chats));
    // The centring row goes too, so no empty gap stays.
    m_savedTile->parentWidget()->setVisible(chats > 0);
}
