/*
 * Uses a shown TranslatorView the way a person would, by typing, clicking and tabbing, and then
 * reads its widgets, its painted pixels and what it tells screen readers. Text sent from the field
 * becomes a turn in the view's model, the turn becomes a bubble showing "…", and the scripted
 * reply fills the bubble and is announced. Replies have to be queued before the send or the click
 * that ends a spoken turn. Sending is asynchronous, so most checks on a finished translation come
 * after waitUntilIdle(), while listening errors show at once.
 */
#include "platform/lm/ScriptedModel.h"
#include "platform/store/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/SpeechFixture.h"
#include "support/StoredTheme.h"
#include "support/UiLanguage.h"
#include "translator/TranslatorBubble.h"
#include "translator/TranslatorModel.h"
#include "translator/TranslatorView.h"
#include "ui/Announcer.h"
#include "ui/ThemePicker.h"
#include "ui/theme/Palette.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// The window is shown and exposed before any test runs, because isVisible(), painting and keyboard
// focus depend on it. The view is declared last and so destroyed first, while the scripted model
// and the English interface it was built with still exist.
class TranslatorViewTest : public SpeechFixture {
protected:
    TranslatorViewTest() {
        // Has to come before the view is built, since its model takes a stored language pair as
        // its starting pair.
        UserDefaults::open()->clear();
        view = std::make_unique<TranslatorView>();
        view->resize(600, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    ~TranslatorViewTest() override { UserDefaults::open()->clear(); }

    TranslatorModel& model() { return view->model(); }
    // Returns false if the model is still busy after ten seconds. Call it after a send: a model
    // that was given nothing to do is idle already and passes at once.
    bool waitUntilIdle() {
        const bool idle = QTest::qWaitFor([&] { return !model().busy(); }, 10000);
        QTest::qWait(50);  // and laid out
        return idle;
    }
    // The horizontal centre in the view's coordinates, so that it can be compared with half the
    // view's width to tell the left side from the right.
    int centreOf(QWidget* widget) const { return widget->mapTo(view.get(), widget->rect().center()).x(); }

    UiLanguage english{Lang::en};
    std::shared_ptr<ScriptedModel> scripted = ScriptedModel::install();
    std::unique_ptr<TranslatorView> view;
};
}

TEST_F(TranslatorViewTest, AtFirstTheHintShowsAndThereIsNothingToClear) {
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_EQ(view->emptyState()->findChild<QLabel*>(QStringLiteral("hint"))->text(),
              QStringLiteral("Tap the microphone for your language, speak, and tap again. Velmora translates and reads it aloud."));
    EXPECT_FALSE(view->clearButton()->isEnabled());
    EXPECT_FALSE(view->liveLine()->isVisible());
    EXPECT_FALSE(view->errorLine()->isVisible());
    EXPECT_FALSE(view->fallbackTip()->isVisible());
    EXPECT_EQ(view->typedField()->placeholderText(), QStringLiteral("Or type here …"));
    EXPECT_EQ(view->firstPicker()->currentText(), QStringLiteral("Deutsch"));
    // The picker offers the whole table of 11, so the language chosen on the other side is not
    // left out.
    EXPECT_EQ(view->secondPicker()->count(), 11);
}

TEST_F(TranslatorViewTest, ReturnSendsAsTheFirstSpeakerAndTheBubbleFillsIn) {
    scripted->queueReply(QStringLiteral("Var är stationen?"));
    // The two spaces at each end must be gone from the turn: the bubble below holds the bare
    // sentence.
    QTest::keyClicks(view->typedField(), QStringLiteral("  Wo ist der Bahnhof?  "));
    QTest::keyClick(view->typedField(), Qt::Key_Return);
    EXPECT_EQ(view->typedField()->text(), QString());
    ASSERT_EQ(view->bubbles().size(), 1);
    EXPECT_EQ(view->bubbles().first()->translation(), QStringLiteral("…"));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(view->bubbles().size(), 1);
    // Fetched after the wait and not kept from before, so the test does not depend on the same
    // bubble widget surviving the update.
    TranslatorBubble* bubble = view->bubbles().first();
    EXPECT_EQ(bubble->original(), QStringLiteral("Wo ist der Bahnhof?"));
    EXPECT_EQ(bubble->translation(), QStringLiteral("Var är stationen?"));
    // The first speaker's bubble sits on the left.
    EXPECT_LT(centreOf(bubble), view->width() / 2);
    EXPECT_FALSE(view->emptyState()->isVisible());
    EXPECT_TRUE(view->clearButton()->isEnabled());
    EXPECT_TRUE(view->fallbackTip()->isVisible());

    view->clearButton()->click();
    EXPECT_TRUE(view->bubbles().isEmpty());
    EXPECT_TRUE(view->emptyState()->isVisible());
}

// A translation that shows is told to screen readers once, wherever the keyboard is; the
// waiting "…" is not, and neither is an earlier translation when the next one comes.
TEST_F(TranslatorViewTest, EachTranslationIsAnnouncedOnceWhenItShows) {
    // Attached before the first send, so that an announcement of the waiting "…" would be counted
    // as well.
    QSignalSpy said(view->announcer(), &Announcer::said);
    for (const auto& [typed, translated] : {std::pair(QStringLiteral("Wo ist der Bahnhof?"), QStringLiteral("Var är stationen?")),
                                            std::pair(QStringLiteral("Danke."), QStringLiteral("Tack."))}) {
        scripted->queueReply(translated);
        QTest::keyClicks(view->typedField(), typed);
        QTest::keyClick(view->typedField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntilIdle());
    }
    // Two sends give exactly two announcements. Announcing the "…" each time would make four, and
    // repeating the first translation with the second would make three.
    ASSERT_EQ(said.size(), 2);
    EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("Var är stationen?"));
    EXPECT_EQ(said.at(1).at(0).toString(), QStringLiteral("Tack."));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view->announcer())->role(), QAccessible::Notification);
    // The announcer's accessible name is the latest text, so it now holds the second translation
    // only.
    EXPECT_EQ(view->announcer()->accessibleName(), QStringLiteral("Tack."));
}

TEST_F(TranslatorViewTest, TheSecondSendButtonSpeaksForThePartnerOnTheRight) {
    scripted->queueReply(QStringLiteral("Gleis drei."));
    QTest::keyClicks(view->typedField(), QStringLiteral("Spår tre."));
    view->sendButton(false)->click();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(view->bubbles().size(), 1);
    EXPECT_GT(centreOf(view->bubbles().first()), view->width() / 2);
    EXPECT_FALSE(model().turns().first().fromFirst);
}

TEST_F(TranslatorViewTest, SpacesLightTheSendButtonsButSendNothing) {
    // Three spaces count as text for enabling the buttons but not for sending, and the field keeps
    // them.
    QTest::keyClicks(view->typedField(), QStringLiteral("   "));
    EXPECT_TRUE(view->sendButton(true)->isEnabled());
    view->sendButton(true)->click();
    EXPECT_EQ(view->typedField()->text(), QStringLiteral("   "));
    EXPECT_TRUE(model().turns().isEmpty());
}

TEST_F(TranslatorViewTest, WithoutAModelTheTypedTextWaitsAndTheTabSaysWhy) {
    // Changed after the view was built, so the view cannot go by what it found at its creation.
    scripted->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    QTest::keyClicks(view->typedField(), QStringLiteral("Hallo"));
    view->sendButton(true)->click();
    // The field is emptied only when the text has really been sent; here it stays, ready for
    // another try.
    EXPECT_EQ(view->typedField()->text(), QStringLiteral("Hallo"));
    EXPECT_TRUE(model().turns().isEmpty());
    const QLabel* note = view->findChild<QLabel*>(QStringLiteral("modelNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Can't translate without the language model: no model file found"));

    // The reason reads in the interface's language, as in the chat's banner.
    const UiLanguage german(Lang::de);
    // Sending again is what renews the note, which was written while the interface was still
    // English.
    view->sendButton(true)->click();
    EXPECT_EQ(note->text(), QStringLiteral("Ohne Sprachmodell kann nicht übersetzt werden: keine Modelldatei gefunden"));
}

namespace {
// Allows each channel to be off by 2, which absorbs rounding in painting and blending: a wanted
// red of 209 accepts 207 to 211. Alpha is not compared.
bool near(const QColor& seen, const QColor& wanted) {
    return std::abs(seen.red() - wanted.red()) <= 2 && std::abs(seen.green() - wanted.green()) <= 2 &&
           std::abs(seen.blue() - wanted.blue()) <= 2;
}

// The colour at `point` of `widget`, as it is painted in the view.
QColor seenAt(QWidget* view, QWidget* widget, QPoint point) {
    // Grabs the whole view and not just the widget, so that a translucent widget is seen together
    // with what lies behind it.
    const QImage shot = view->grab().toImage();
    // Widget positions are logical, while the image has device pixels. At a ratio of 2, a point
    // mapped to (16, 20) is read at (32, 40).
    return shot.pixelColor(widget->mapTo(view, point) * shot.devicePixelRatio());
}

// Looks only at fully opaque pixels, because the soft edges of a symbol are partly transparent and
// do not carry its plain colour. One match is enough.
bool drawsIn(const QPixmap& symbol, const QColor& colour) {
    const QImage image = symbol.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255 && near(image.pixelColor(x, y), colour))
                return true;
    return false;
}
}

TEST_F(TranslatorViewTest, TheThemeColoursBothSpeakersAndAChangeRecoloursAtOnce) {
    const ForgetTheme forget;
    struct Case {
        int swatch;  // -1: nothing chosen, the brand look
        QColor first;   // the theme's accent
        QColor second;  // its third glow
    };
    // The rows build on one another, each starting from the theme the row before has chosen. The
    // first must therefore run with nothing chosen, and the last shows that swatch 0 leads back to
    // the same colours after three others.
    const Case cases[] = {
        {-1, QColor(209, 92, 219), QColor(0x29, 0x1a, 0x6b)},
        {1, QColor(250, 143, 41), QColor(0x8c, 0x38, 0x0f)},
        {2, QColor(36, 189, 158), QColor(0x0d, 0x57, 0x66)},
        {3, QColor(168, 102, 242), QColor(0x52, 0x1f, 0x73)},
        {0, QColor(209, 92, 219), QColor(0x29, 0x1a, 0x6b)},
    };
    // One turn from each speaker gives one bubble on each side, in this order, which the loop
    // below relies on.
    model().setTurns({TranslatorTurn(true, QStringLiteral("Hallo"), QStringLiteral("Hej")),
                      TranslatorTurn(false, QStringLiteral("Tack"), QStringLiteral("Danke"))});
    QTest::qWait(50);
    ThemePicker picker;
    // The picker is never shown, so no layout gives it a size. It is sized by hand so that its
    // swatches have places to click.
    picker.resize(picker.sizeHint());
    const auto* symbol = view->findChild<QLabel*>(QStringLiteral("emptySymbol"));
    ASSERT_NE(symbol, nullptr);
    for (const Case& c : cases) {
        if (c.swatch >= 0)
            QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(c.swatch).center().toPoint());
        QTest::qWait(50);
        for (bool first : {true, false}) {
            QPushButton* mic = view->micButton(first);
            // Read near the left edge, to meet the button's background and not the letters of the
            // name.
            const QColor seen = seenAt(view.get(), mic, QPoint(16, mic->height() / 2));
            // Deepened where needed, so that the white name reads on it.
            EXPECT_TRUE(near(seen, Palette::underWhiteText(first ? c.first : c.second)))
                << "swatch " << c.swatch << (first ? " first" : " second") << " microphone: " << seen.name().toStdString();
        }
        // A bubble is its speaker's colour, lightly laid over the conversation.
        ASSERT_EQ(view->bubbles().size(), 2);
        for (TranslatorBubble* bubble : view->bubbles()) {
            const bool first = bubble == view->bubbles().first();
            const QColor tint = first ? c.first : c.second;
            const qreal alpha = first ? 0.22 : 0.25;
            const QPoint inside(6, bubble->height() / 2);
            // The background is measured 20 pixels beside the bubble, on the side facing the
            // middle of the view: to the right of the first speaker's bubble and to the left of
            // the second's.
            const QColor behind = seenAt(view.get(), bubble, first ? QPoint(bubble->width() + 20, bubble->height() / 2)
                                                                   : QPoint(-20, bubble->height() / 2));
            // Ordinary blending of the tint over the background, channel by channel. For a
            // first-speaker red of 209 over a background of 255, 0.22 × 209 + 0.78 × 255 gives
            // about 245.
            const QColor wanted = QColor::fromRgbF(float(alpha * tint.redF() + (1 - alpha) * behind.redF()),
                                                   float(alpha * tint.greenF() + (1 - alpha) * behind.greenF()),
                                                   float(alpha * tint.blueF() + (1 - alpha) * behind.blueF()));
            const QColor seen = seenAt(view.get(), bubble, inside);
            EXPECT_TRUE(near(seen, wanted)) << "swatch " << c.swatch << (first ? " first" : " second")
                                            << " bubble: " << seen.name().toStdString() << " for "
                                            << wanted.name().toStdString();
        }
        // Taken from the label's pixmap and not from a grab: with turns in the conversation the
        // empty state is hidden, yet its symbol must already have the new accent when it returns.
        EXPECT_TRUE(drawsIn(symbol->pixmap(), c.first)) << "swatch " << c.swatch << " empty-state symbol";
    }
}

TEST_F(TranslatorViewTest, WhileTheFirstSpeakerIsHeardOnlyTheirDoneButtonWorks) {
    // English is the language the recogniser can hear; with the default Deutsch the click would
    // end in an error.
    model().setFirst(TranslatorLanguage::byID(QStringLiteral("en-GB")));
    view->micButton(true)->click();
    ASSERT_EQ(model().listening(), std::optional<bool>(true));
    EXPECT_EQ(view->micButton(true)->text(), QStringLiteral("Done"));
    EXPECT_TRUE(view->micButton(true)->property("active").toBool());
    EXPECT_FALSE(view->micButton(false)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->liveLine()->isVisible(); }, 60000));
    // The mask drops the vertical alignment flags, so only left or right is compared. The line is
    // on the left for as long as the first speaker is being heard.
    EXPECT_EQ(view->liveLine()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    // Queued before the click that ends the turn, since that click leads to the translation
    // request.
    scripted->queueReply(QStringLiteral("Geh vorwärts"));
    view->micButton(true)->click();
    EXPECT_EQ(view->micButton(true)->text(), QStringLiteral("English"));
    // Heard, waiting to become a turn: on the right.
    EXPECT_EQ(view->liveLine()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->bubbles().size() == 1 && !model().busy(); }, 10000));
    // The recogniser's last result may land just after the turn; the line must still go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->liveLine()->isVisible(); }, 5000));
}

TEST_F(TranslatorViewTest, AListeningErrorShowsInRedUnderTheConversation) {
    // The second speaker's language is Svenska, which has no recogniser. The click fails at once,
    // so no waiting is needed before the checks.
    view->micButton(false)->click();
    EXPECT_TRUE(view->errorLine()->isVisible());
    EXPECT_EQ(view->errorLine()->text(), QStringLiteral("Speech recognition isn't available for Svenska."));
}

// A failure shows under the conversation, away from the keyboard: it is told as a
// translation is.
TEST_F(TranslatorViewTest, AListeningErrorIsAnnouncedLikeATranslation) {
    QSignalSpy said(view->failureAnnouncer(), &Announcer::said);
    // Watches the other announcer too, to prove that the failure is told once and by its own
    // announcer only.
    QSignalSpy translationsSaid(view->announcer(), &Announcer::said);
    view->micButton(false)->click();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("Speech recognition isn't available for Svenska."));
    // A failure told by the translation's notification renamed it before Orca read it.
    EXPECT_NE(view->failureAnnouncer(), view->announcer());
    EXPECT_EQ(translationsSaid.size(), 0);
}

TEST_F(TranslatorViewTest, SwappingExchangesPickersButtonsAndMicrophones) {
    view->swapButton()->click();
    EXPECT_EQ(view->firstPicker()->currentText(), QStringLiteral("Svenska"));
    EXPECT_EQ(view->secondPicker()->currentText(), QStringLiteral("Deutsch"));
    EXPECT_EQ(view->sendButton(true)->text(), QStringLiteral("Svenska"));
    EXPECT_EQ(view->micButton(false)->text(), QStringLiteral("Deutsch"));
    // The swap is stored straight away, so a view opened later would start with Svenska first.
    EXPECT_EQ(UserDefaults::open()->value(QStringLiteral("tr.first")).toString(), QStringLiteral("sv-SE"));

    view->firstPicker()->setCurrentIndex(7);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand. Entry 7 of the list is French.
    emit view->firstPicker()->activated(7);
    EXPECT_EQ(model().first().id, QStringLiteral("fr-FR"));
    EXPECT_EQ(view->micButton(true)->text(), QStringLiteral("Français"));
}

namespace {
// Reads the name through Qt's accessibility interface, as a screen reader gets it, which can
// differ from the text painted on the control.
QString spokenName(QWidget* control) {
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}
}

// A screen reader hears what each language box and button does, not only a language's
// name; the names follow a swap, and the listening side's button says "Done".
TEST_F(TranslatorViewTest, LanguageBoxesAndButtonsAreNamedByWhatTheyDo) {
    // The widgets are the same before and after the swap; only their names change, so one row can
    // hold both expectations.
    struct Case {
        QWidget* control;
        const char* beforeSwap;
        const char* afterSwap;
    };
    const Case cases[] = {
        {view->firstPicker(), "From: Deutsch", "From: Svenska"},
        {view->secondPicker(), "To: Svenska", "To: Deutsch"},
        {view->sendButton(true), "Send in Deutsch", "Send in Svenska"},
        {view->sendButton(false), "Send in Svenska", "Send in Deutsch"},
        {view->micButton(true), "Speak in Deutsch", "Speak in Svenska"},
        {view->micButton(false), "Speak in Svenska", "Speak in Deutsch"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spokenName(c.control), QString::fromUtf8(c.beforeSwap));
    // The language itself is the box's value, which leaves its name free to say which side it
    // belongs to.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view->firstPicker())->text(QAccessible::Value), QStringLiteral("Deutsch"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view->firstPicker())->role(), QAccessible::ComboBox);

    view->swapButton()->click();
    for (const Case& c : cases)
        EXPECT_EQ(spokenName(c.control), QString::fromUtf8(c.afterSwap));

    model().setFirst(TranslatorLanguage::byID(QStringLiteral("en-GB")));
    view->micButton(true)->click();
    ASSERT_EQ(model().listening(), std::optional<bool>(true));
    EXPECT_EQ(spokenName(view->micButton(true)), QStringLiteral("Done"));
    // After the swap the second side is Deutsch. Its button keeps its usual name while the first
    // side is listening; only the listening button turns into "Done".
    EXPECT_EQ(spokenName(view->micButton(false)), QStringLiteral("Speak in Deutsch"));
    view->micButton(true)->click();
    EXPECT_EQ(spokenName(view->micButton(true)), QStringLiteral("Speak in English"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().busy() && !model().listening(); }, 10000));
}

namespace {
// The widget Tab leaves for `target` when pressed forwards (or backwards with Shift).
QWidget* tabStopBefore(QWidget* target, bool forwards) {
    // Steps at least once and passes over whatever Tab would skip: widgets without a tab focus
    // policy, disabled ones and hidden ones. The focus chain is a ring, so the walk ends at the
    // target itself at the latest, but only if the target is itself a visible, enabled tab stop.
    QWidget* at = target;
    do
        at = forwards ? at->previousInFocusChain() : at->nextInFocusChain();
    while (!(at->focusPolicy() & Qt::TabFocus) || !at->isEnabled() || !at->isVisible());
    return at;
}
}

// The field's caret and selection were told before its focus, and Orca followed the caret
// there without a word. The focus is told while Tab moves it: the text is selected only
// after that, as Tab always selects it.
TEST_F(TranslatorViewTest, TabIntoTheTypedFieldSelectsItsTextAfterTheFocusIsTold) {
    QLineEdit* field = view->typedField();
    QTest::keyClicks(field, QStringLiteral("Guten Tag"));
    // Keyboard focus needs an active window; without this, hasFocus() below could stay false.
    QApplication::setActiveWindow(view.get());
    for (const bool forwards : {true, false}) {
        SCOPED_TRACE(forwards ? "Tab" : "Shift+Tab");
        QWidget* from = tabStopBefore(field, forwards);
        from->setFocus(Qt::OtherFocusReason);
        // Drops the selection left by the round before, which would otherwise make the check right
        // after the key press fail.
        field->deselect();
        QTest::keyClick(from, forwards ? Qt::Key_Tab : Qt::Key_Backtab, forwards ? Qt::NoModifier : Qt::ShiftModifier);
        ASSERT_TRUE(field->hasFocus());
        // Checked directly after the key press: focus has arrived but the selection has not. It
        // follows in a later pass of the event loop, which the wait below allows to run.
        EXPECT_FALSE(field->hasSelectedText());
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasSelectedText(); }, 2000));
        EXPECT_EQ(field->selectedText(), QStringLiteral("Guten Tag"));
    }
}
