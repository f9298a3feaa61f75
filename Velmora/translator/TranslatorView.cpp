/*
 * Shows the translator as a column: the language bar, the conversation, the notes, the text field
 * and the two microphones. Input goes to the model, by way of a picker, a button or `send`, and
 * comes back as change signals; the sync methods then read the model again and bring the widgets
 * in line, so they can be called at any time. Bubbles are rebuilt from the model's turns instead
 * of being edited. Texts for screen readers are set along with the visible ones, and two
 * announcers tell translations and failures.
 */
#include "translator/TranslatorView.h"

#include "ui/theme/Palette.h"
#include "engine/Lang.h"
#include "engine/ModelErrors.h"
#include "platform/lm/SystemLanguageModel.h"
#include "translator/TranslatorBubble.h"
#include "translator/TranslatorModel.h"
#include "ui/Accessibility.h"
#include "ui/Announcer.h"
#include "ui/Layouts.h"
#include "ui/LineField.h"
#include "ui/Look.h"
#include "ui/Surface.h"
#include "ui/Symbols.h"
#include "ui/TabChain.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int barSymbolSize = 18;
constexpr int micHeight = 50;
constexpr int emptySymbolSize = 44;
constexpr qreal barRadius = 22;
const QColor errorRed = QColor::fromRgbF(0.9f, 0.2f, 0.2f);

// Works on its own copy, so the palette colour passed in keeps its alpha.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Writes a colour for a style sheet: the channels as whole numbers from 0 to 255, the alpha as a
// fraction from 0 to 1.
QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// The disabled background is the same tint at 0.4 alpha, so a resting microphone still shows whose
// it is.
QString micStyle(const QColor& tint) {
    return QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 14px;"
                          " padding: 0 12px; }"
                          "QPushButton:disabled { background: %2; color: rgba(255, 255, 255, 0.7); }")
        .arg(rgba(tint), rgba(withAlpha(tint, 0.4)));
}

QToolButton* barButton(const QString& symbol, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(barSymbolSize, barSymbolSize));
    button->setIcon(Symbols::icon(symbol, barSymbolSize, parent->palette().color(QPalette::WindowText),
                                  parent->devicePixelRatioF()));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Made hidden; the code that sets a note's text or state also decides when it shows. Plain text
// keeps characters such as "<" in a message from being read as markup.
QLabel* noteLine(const QString& objectName, Look::TextStyle style, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Look::font(style));
    label->setContentsMargins(16, 0, 16, 0);
    Look::setForeground(label, colour);
    label->hide();
    return label;
}

// Typed text waits in its field when nothing can translate it.
std::optional<QString> missingModelNote() {
    const ModelAvailability availability = SystemLanguageModel::defaultModel().availability();
    // A model that is merely not ready yet counts as usable: the text is sent, and a failure then
    // shows in its turn. Other reasons for being unavailable return a note, and the text stays in
    // the field.
    if (availability.isAvailable() || availability.unavailableReason == ModelAvailability::Reason::modelNotReady)
        return std::nullopt;
    return Lang::t(QStringLiteral("Ohne Sprachmodell kann nicht übersetzt werden: "),
                   QStringLiteral("Can't translate without the language model: "),
                   QStringLiteral("Kan inte översätta utan språkmodellen: "))
        + ModelErrors::reason(availability);
}
}

TranslatorView::TranslatorView(QWidget* parent)
    : QWidget(parent), m_model(new TranslatorModel(this)), m_announcer(new Announcer(this)),
      m_failureAnnouncer(new Announcer(this)) {
    // The widgets are made before the connections and the first syncs below, because the sync
    // methods use them without checking for null.
    auto* layout = Layouts::column(this, 0);
    layout->addWidget(makeLanguageBar());
    layout->addWidget(makeConversation(), 1);
    m_error = noteLine(QStringLiteral("error"), Look::TextStyle::footnote, Look::failure(), this);
    layout->addWidget(m_error);
    m_fallbackTip = noteLine(QStringLiteral("fallbackTip"), Look::TextStyle::caption2, Look::secondary(), this);
    m_fallbackTip->setText(Lang::t(
        QStringLiteral("Tipp: Diese Übersetzung kommt vom lokalen Sprachmodell; Wichtiges bitte nachprüfen."),
        QStringLiteral("Tip: this translation comes from the local language model; double-check anything important."),
        QStringLiteral("Tips: översättningen kommer från den lokala språkmodellen; dubbelkolla det som är viktigt.")));
    layout->addWidget(m_fallbackTip);
    m_modelNote = noteLine(QStringLiteral("modelNote"), Look::TextStyle::footnote, Look::failure(), this);
    layout->addWidget(m_modelNote);
    layout->addWidget(makeMicBar());

    connect(m_model, &TranslatorModel::firstChanged, this, &TranslatorView::syncLanguages);
    connect(m_model, &TranslatorModel::secondChanged, this, &TranslatorView::syncLanguages);
    connect(m_model, &TranslatorModel::turnsChanged, this, &TranslatorView::syncTurns);
    connect(m_model, &TranslatorModel::translationShown, m_announcer, &Announcer::say);
    connect(m_model, &TranslatorModel::liveChanged, this, &TranslatorView::syncLive);
    // Listening decides the side of the live text as well as the look of the microphones, so both
    // are refreshed.
    connect(m_model, &TranslatorModel::listeningChanged, this, [this] {
        syncLive();
        syncButtons();
    });
    connect(m_model, &TranslatorModel::busyChanged, this, &TranslatorView::syncButtons);
    connect(m_model, &TranslatorModel::errorChanged, this, &TranslatorView::syncNotes);
    // A failure is told wherever the keyboard is, as a translation is, once while it shows;
    // by a notification of its own, which cannot rename the translation's before it is read.
    connect(m_model, &TranslatorModel::errorChanged, this, [this] {
        // Only a text that differs from the last one told is spoken. The model clears its error
        // when a listening starts, which resets `m_toldError`, so the same failure after a new
        // attempt is told again.
        if (m_model->error() && m_model->error() != m_toldError)
            m_failureAnnouncer->say(*m_model->error());
        m_toldError = m_model->error();
    });
    connect(m_model, &TranslatorModel::usedModelFallbackChanged, this, &TranslatorView::syncNotes);
    // This cannot loop with the button's own connection: setChecked emits `toggled` only when the
    // state really changes.
    connect(m_model, &TranslatorModel::speakAloudChanged, this, [this] { m_speakAloud->setChecked(m_model->speakAloud()); });
    Palette::onThemeChange(this, [this] { applyTheme(); });
    // The signals tell changes only, so the state the model starts with is fetched once here.
    // `syncLanguages` also brings the buttons up to date.
    syncLanguages();
    syncTurns();
    syncLive();
    syncNotes();
    syncEmptySymbol();
}

QColor TranslatorView::partnerColor() {
    return Palette::partner();
}

// Bubble tints, microphone styles and the empty symbol take their colours when they are made, so a
// new theme means making them again.
void TranslatorView::applyTheme() {
    syncTurns();
    syncButtons();
    syncEmptySymbol();
}

QWidget* TranslatorView::makeLanguageBar() {
    auto* frame = new QWidget(this);
    auto* outer = new QHBoxLayout(frame);
    outer->setContentsMargins(12, 4, 12, 0);
    auto* tile = new Surface(Palette::aiBubble(), Surface::Corners::all(barRadius), frame);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 8, 14, 8);
    m_firstPicker = makePicker(tile);
    m_firstPicker->setObjectName(QStringLiteral("firstLanguage"));
    m_swap = barButton(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("swap"), tile);
    m_secondPicker = makePicker(tile);
    m_secondPicker->setObjectName(QStringLiteral("secondLanguage"));
    m_speakAloud = barButton(QStringLiteral("speaker.wave.2"), QStringLiteral("speakAloud"), tile);
    // Must come before setChecked, which a button that is not checkable ignores.
    m_speakAloud->setCheckable(true);
    m_speakAloud->setChecked(m_model->speakAloud());
    m_clear = barButton(QStringLiteral("trash"), QStringLiteral("clear"), tile);
    m_swap->setAccessibleName(Lang::t(QStringLiteral("Sprachen tauschen"), QStringLiteral("Swap languages"),
                                      QStringLiteral("Byt språk")));
    m_speakAloud->setAccessibleName(Lang::t(QStringLiteral("Übersetzungen vorlesen"), QStringLiteral("Read translations aloud"),
                                            QStringLiteral("Läs upp översättningar")));
    m_clear->setAccessibleName(Lang::t(QStringLiteral("Gespräch leeren"), QStringLiteral("Clear conversation"),
                                       QStringLiteral("Rensa samtalet")));
    row->addWidget(m_firstPicker);
    row->addWidget(m_swap);
    row->addWidget(m_secondPicker);
    row->addStretch(1);
    row->addWidget(m_speakAloud);
    row->addWidget(m_clear);
    outer->addWidget(tile);

    // `activated` fires for the user's choice and not for setCurrentIndex, so `syncLanguages` can
    // move the picker without writing the choice back to the model. The index is valid in `all()`
    // because the rows were added from it in order.
    connect(m_firstPicker, &QComboBox::activated, this,
            [this](int index) { m_model->setFirst(TranslatorLanguage::all().at(index)); });
    connect(m_secondPicker, &QComboBox::activated, this,
            [this](int index) { m_model->setSecond(TranslatorLanguage::all().at(index)); });
    connect(m_swap, &QToolButton::clicked, m_model, &TranslatorModel::swapLanguages);
    connect(m_speakAloud, &QToolButton::toggled, m_model, &TranslatorModel::setSpeakAloud);
    // The view does not touch its bubbles here; the model's `turnsChanged` removes them through
    // `syncTurns`.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_model->setTurns({}); });
    return frame;
}

QComboBox* TranslatorView::makePicker(QWidget* parent) {
    auto* picker = new QComboBox(parent);
    // One row for each language in table order, which makes a row number and a table index the
    // same thing.
    for (const TranslatorLanguage& language : TranslatorLanguage::all())
        picker->addItem(language.name);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Accessibility::nameByPurpose(picker);
    return picker;
}

QWidget* TranslatorView::makeConversation() {
    m_scroller = new QScrollArea(this);
    m_scroller->setAccessibleName(Lang::t(QStringLiteral("Gespräch"), QStringLiteral("Conversation"), QStringLiteral("Samtal")));
    // No stop of its own, which a screen reader could only call a filler.
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_scroller->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so long texts wrap and the horizontal bar is
    // not needed.
    m_scroller->setWidgetResizable(true);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroller);
    content->setAutoFillBackground(false);
    // The column holds the empty state, then the bubbles, then the live text and a stretch.
    // `syncTurns` relies on this order when it inserts.
    m_turnsColumn = new QVBoxLayout(content);
    m_turnsColumn->setContentsMargins(16, 16, 16, 16);
    m_turnsColumn->setSpacing(12);

    m_emptyState = new QWidget(content);
    auto* empty = Layouts::column(m_emptyState, 8);
    empty->setContentsMargins(16, 40, 16, 0);
    m_emptySymbol = new QLabel(m_emptyState);
    m_emptySymbol->setObjectName(QStringLiteral("emptySymbol"));
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(Lang::t(
        QStringLiteral("Tippe auf das Mikrofon deiner Sprache, sprich, und tippe nochmal. Velmora übersetzt und liest vor."),
        QStringLiteral("Tap the microphone for your language, speak, and tap again. Velmora translates and reads it aloud."),
        QStringLiteral("Tryck på mikrofonen för ditt språk, tala och tryck igen. Velmora översätter och läser upp.")),
        m_emptyState);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    Look::setForeground(hint, Look::secondary());
    empty->addWidget(m_emptySymbol);
    empty->addWidget(hint);
    // Stays in the column even while hidden, since `syncTurns` looks up its position to place the
    // bubbles.
    m_turnsColumn->addWidget(m_emptyState);

    m_live = new QLabel(content);
    m_live->setObjectName(QStringLiteral("live"));
    m_live->setWordWrap(true);
    // What the recogniser heard is shown literally, whatever characters it contains.
    m_live->setTextFormat(Qt::PlainText);
    QFont italic = font();
    italic.setItalic(true);
    m_live->setFont(italic);
    Look::setForeground(m_live, Look::secondary());
    m_turnsColumn->addWidget(m_live);
    // Takes up the spare height below, so a short conversation stays at the top.
    m_turnsColumn->addStretch(1);
    m_scroller->setWidget(content);
    return m_scroller;
}

QWidget* TranslatorView::makeMicBar() {
    auto* bar = new QWidget(this);
    auto* column = Layouts::column(bar, 10);
    column->setContentsMargins(16, 12, 16, 16);

    auto* typedRow = Layouts::row(nullptr, 8);
    m_typed = new LineField(bar);
    m_typed->setObjectName(QStringLiteral("typed"));
    m_typed->setPlaceholderText(Lang::t(QStringLiteral("Oder hier tippen …"), QStringLiteral("Or type here …"),
                                        QStringLiteral("Eller skriv här …")));
    Look::setReadablePlaceholder(m_typed);
    // The placeholder disappears once something is typed; the accessible name keeps the purpose
    // known.
    m_typed->setAccessibleName(m_typed->placeholderText());
    m_sendFirst = new QPushButton(bar);
    m_sendFirst->setObjectName(QStringLiteral("sendFirst"));
    m_sendSecond = new QPushButton(bar);
    m_sendSecond->setObjectName(QStringLiteral("sendSecond"));
    typedRow->addWidget(m_typed, 1);
    typedRow->addWidget(m_sendFirst);
    typedRow->addWidget(m_sendSecond);
    column->addLayout(typedRow);

    auto* micRow = Layouts::row(nullptr, 16);
    m_micFirst = makeMic(true, bar);
    m_micSecond = makeMic(false, bar);
    micRow->addWidget(m_micFirst, 1);
    micRow->addWidget(m_micSecond, 1);
    column->addLayout(micRow);

    // Return sends as the first speaker; for the second speaker's language there is the button.
    connect(m_typed, &QLineEdit::returnPressed, this, [this] { send(true); });
    // The send buttons depend on whether the field holds text, so they are checked again on each
    // edit.
    connect(m_typed, &QLineEdit::textChanged, this, &TranslatorView::syncButtons);
    connect(m_sendFirst, &QPushButton::clicked, this, [this] { send(true); });
    connect(m_sendSecond, &QPushButton::clicked, this, [this] { send(false); });
    return bar;
}

QPushButton* TranslatorView::makeMic(bool first, QWidget* parent) {
    auto* mic = new QPushButton(parent);
    mic->setObjectName(first ? QStringLiteral("micFirst") : QStringLiteral("micSecond"));
    mic->setMinimumHeight(micHeight);
    mic->setFont(Look::font(Look::TextStyle::callout, QFont::DemiBold));
    mic->setIconSize(QSize(barSymbolSize, barSymbolSize));
    mic->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped on purpose of use: a QCoro task starts running at once and goes
    // on without its handle.
    connect(mic, &QPushButton::clicked, this, [this, first] { m_model->toggle(first); });
    return mic;
}

// Typed text skips the listening steps and enters the model at `translate`. Text of blanks alone
// is ignored and leaves the field and the note as they were.
void TranslatorView::send(bool first) {
    const QString text = m_typed->text().trimmed();
    if (text.isEmpty())
        return;
    const std::optional<QString> missing = missingModelNote();
    // Set on each attempt, so a note from an earlier try disappears once a model is there.
    m_modelNote->setText(missing.value_or(QString()));
    m_modelNote->setVisible(missing.has_value());
    if (missing)
        return;
    // Cleared only after the check for a model, so a refused text is not lost. Clearing also
    // triggers `syncButtons`, which disables the send buttons and moves the focus from a pressed
    // one to the field.
    m_typed->clear();
    m_model->translate(text, first);
}

void TranslatorView::syncLanguages() {
    // The lookup compares whole rows. The model's languages come from the same table, so a row is
    // found.
    m_firstPicker->setCurrentIndex(int(TranslatorLanguage::all().indexOf(m_model->first())));
    m_secondPicker->setCurrentIndex(int(TranslatorLanguage::all().indexOf(m_model->second())));
    const QString first = m_model->first().name;
    const QString second = m_model->second().name;
    m_firstPicker->setAccessibleName(Lang::t(QStringLiteral("Von: "), QStringLiteral("From: "), QStringLiteral("Från: ")) + first);
    m_secondPicker->setAccessibleName(Lang::t(QStringLiteral("Nach: "), QStringLiteral("To: "), QStringLiteral("Till: ")) + second);
    // The buttons show just the language's name, so the accessible name adds what pressing them
    // does.
    m_sendFirst->setAccessibleName(sendName(first));
    m_sendSecond->setAccessibleName(sendName(second));
    syncButtons();
}

// Whole phrases are built per language because the word order differs: German puts its verb after
// the language name, English and Swedish before it.
QString TranslatorView::sendName(const QString& language) {
    return Lang::t(QStringLiteral("Auf ") + language + QStringLiteral(" senden"), QStringLiteral("Send in ") + language,
                   QStringLiteral("Skicka på ") + language);
}

QString TranslatorView::speakName(const QString& language) {
    return Lang::t(QStringLiteral("Auf ") + language + QStringLiteral(" sprechen"), QStringLiteral("Speak in ") + language,
                   QStringLiteral("Tala på ") + language);
}

// A control about to be disabled under the keyboard hands it to the text field, not to
// whatever follows in the window.
void TranslatorView::setEnabledKeepingFocus(QWidget* control, bool enabled) {
    // The focus has to move before the control is disabled, as Qt passes it on by itself at that
    // moment.
    if (!enabled && control->hasFocus())
        m_typed->setFocus(Qt::OtherFocusReason);
    control->setEnabled(enabled);
}

// Throws the bubbles away and builds them again from the model, which serves added turns,
// filled-in translations, clearing and a new theme alike.
void TranslatorView::syncTurns() {
    // Remembered before the bubbles go, to tell a changed number of turns from changed contents.
    const qsizetype shown = m_bubbles.size();
    // Deleting a widget also takes it out of its layout, so the positions counted below are right
    // again.
    for (TranslatorBubble* bubble : std::as_const(m_bubbles))
        delete bubble;
    m_bubbles.clear();
    const QList<TranslatorTurn> turns = m_model->turns();
    // With the empty state at 0 the first turn goes to 1 and the second to 2, which pushes the
    // live text and the stretch further down.
    int position = m_turnsColumn->indexOf(m_emptyState) + 1;
    for (const TranslatorTurn& turn : turns) {
        // The tints are translucent and mark the speaker together with the side.
        const QColor tint = turn.fromFirst ? withAlpha(Palette::user(), 0.22) : withAlpha(partnerColor(), 0.25);
        auto* bubble = new TranslatorBubble(turn, tint, m_scroller->widget());
        m_turnsColumn->insertWidget(position++, bubble, 0, turn.fromFirst ? Qt::AlignLeft : Qt::AlignRight);
        m_bubbles.append(bubble);
    }
    // Made after the page's controls, the bubbles would join the window's chain at its end,
    // before the tab bar: they are read between the language bar and the field.
    TabChain::placeAfter(m_clear, m_scroller->widget());
    m_clear->setEnabled(!turns.isEmpty());
    syncLive();
    // Going from 2 turns to 3 scrolls to the new one. A translation filled into the third leaves
    // the number at 3, so someone reading further up is not moved.
    if (turns.size() != shown && !turns.isEmpty())
        scrollToEnd();
}

void TranslatorView::syncLive() {
    const QString live = m_model->live();
    m_live->setText(live);
    m_live->setVisible(!live.isEmpty());
    // Heard from the first speaker on the left; otherwise, also while it waits, on the right.
    m_live->setAlignment(m_model->listening() == std::optional<bool>(true) ? Qt::AlignLeft : Qt::AlignRight);
    // The hint gives way as soon as words are heard, before there is a turn.
    m_emptyState->setVisible(m_model->turns().isEmpty() && live.isEmpty());
}

void TranslatorView::syncButtons() {
    // Blanks count as typed here; `send` trims them and does nothing if no text remains.
    const bool typed = !m_typed->text().isEmpty();
    m_sendFirst->setText(m_model->first().name);
    m_sendSecond->setText(m_model->second().name);
    // Sending waits while a translation runs, and `busyChanged` brings the buttons back.
    setEnabledKeepingFocus(m_sendFirst, typed && !m_model->busy());
    setEnabledKeepingFocus(m_sendSecond, typed && !m_model->busy());
    syncMic(true);
    syncMic(false);
}

void TranslatorView::syncMic(bool first) {
    QPushButton* mic = micButton(first);
    const std::optional<bool> listening = m_model->listening();
    // An empty optional equals neither true nor false, so with nobody listening both sides are
    // inactive. With `listening` true the first microphone is active and the second has
    // `otherActive` set.
    const bool active = listening == first;
    const bool otherActive = listening.has_value() && *listening != first;
    const QString language = (first ? m_model->first() : m_model->second()).name;
    mic->setText(active ? Lang::t(QStringLiteral("Fertig"), QStringLiteral("Done"), QStringLiteral("Klar")) : language);
    // Only one side listens at a time, so "Done" alone tells the two apart.
    mic->setAccessibleName(active ? mic->text() : speakName(language));
    mic->setIcon(Symbols::icon(active ? QStringLiteral("stop.circle.fill") : QStringLiteral("mic.fill"), barSymbolSize,
                               Qt::white, devicePixelRatioF()));
    mic->setProperty("active", active);
    // Red marks the side being recorded; at rest the microphone has its speaker's colour, as the
    // bubbles do.
    const QColor tint = active ? errorRed : (first ? Palette::user() : partnerColor());
    mic->setStyleSheet(micStyle(Palette::underWhiteText(tint)));
    // While one side listens the other cannot be pressed, and while a translation runs neither
    // can.
    setEnabledKeepingFocus(mic, !m_model->busy() && !otherActive);
}

void TranslatorView::syncEmptySymbol() {
    // A pixmap keeps the colour it was drawn in, which is why `applyTheme` calls this again.
    m_emptySymbol->setPixmap(
        Symbols::pixmap(QStringLiteral("character.bubble"), emptySymbolSize, Palette::user(), devicePixelRatioF()));
}

void TranslatorView::syncNotes() {
    const std::optional<QString> error = m_model->error();
    // The text is emptied along with hiding the line, so no old failure stays in the label.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_fallbackTip->setVisible(m_model->usedModelFallback());
}

void TranslatorView::scrollToEnd() {
    // After the new bubble is laid out.
    QTimer::singleShot(0, this, [this] {
        // The list is checked when the timer fires, since the conversation may have been cleared
        // in between and `last` needs an element. With the view as context, the call is dropped if
        // the view is gone.
        if (!m_bubbles.isEmpty())
            m_scroller->ensureWidgetVisible(m_bubbles.last(), 0, 0);
    });
}
