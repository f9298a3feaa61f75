#include "platform/lm/ScriptedModel.h"
#include "platform/store/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/SpeechFixture.h"
#include "support/UiLanguage.h"
#include "translator/TranslatorBubble.h"
#include "translator/TranslatorModel.h"
#include "translator/TranslatorView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
class TranslatorViewTest : public SpeechFixture {
protected:
    TranslatorViewTest() {
        UserDefaults::open()->clear();
        view = std::make_unique<TranslatorView>();
        view->resize(600, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    ~TranslatorViewTest() override { UserDefaults::open()->clear(); }

    TranslatorModel& model() { return view->model(); }
    bool waitUntilIdle() {
        const bool idle = QTest::qWaitFor([&] { return !model().busy(); }, 10000);
        QTest::qWait(50);  // and laid out
        return idle;
    }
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
    EXPECT_EQ(view->secondPicker()->count(), 11);
}

TEST_F(TranslatorViewTest, ReturnSendsAsTheFirstSpeakerAndTheBubbleFillsIn) {
    scripted->queueReply(QStringLiteral("Var är stationen?"));
    QTest::keyClicks(view->typedField(), QStringLiteral("  Wo ist der Bahnhof?  "));
    QTest::keyClick(view->typedField(), Qt::Key_Return);
    EXPECT_EQ(view->typedField()->text(), QString());
    ASSERT_EQ(view->bubbles().size(), 1);
    EXPECT_EQ(view->bubbles().first()->translation(), QStringLiteral("…"));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(view->bubbles().size(), 1);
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
    QTest::keyClicks(view->typedField(), QStringLiteral("   "));
    EXPECT_TRUE(view->sendButton(true)->isEnabled());
    view->sendButton(true)->click();
    EXPECT_EQ(view->typedField()->text(), QStringLiteral("   "));
    EXPECT_TRUE(model().turns().isEmpty());
}

TEST_F(TranslatorViewTest, WithoutAModelTheTypedTextWaitsAndTheTabSaysWhy) {
    scripted->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    QTest::keyClicks(view->typedField(), QStringLiteral("Hallo"));
    view->sendButton(true)->click();
    EXPECT_EQ(view->typedField()->text(), QStringLiteral("Hallo"));
    EXPECT_TRUE(model().turns().isEmpty());
    const QLabel* note = view->findChild<QLabel*>(QStringLiteral("modelNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Can't translate without the language model: no model file"));
}

TEST_F(TranslatorViewTest, WhileTheFirstSpeakerIsHeardOnlyTheirDoneButtonWorks) {
    model().setFirst(TranslatorLanguage::byID(QStringLiteral("en-GB")));
    view->micButton(true)->click();
    ASSERT_EQ(model().listening(), std::optional<bool>(true));
    EXPECT_EQ(view->micButton(true)->text(), QStringLiteral("Done"));
    EXPECT_TRUE(view->micButton(true)->property("active").toBool());
    EXPECT_FALSE(view->micButton(false)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->liveLine()->isVisible(); }, 60000));
    EXPECT_EQ(view->liveLine()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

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
    view->micButton(false)->click();
    EXPECT_TRUE(view->errorLine()->isVisible());
    EXPECT_EQ(view->errorLine()->text(), QStringLiteral("Speech recognition isn't available for Svenska."));
}

TEST_F(TranslatorViewTest, SwappingExchangesPickersButtonsAndMicrophones) {
    view->swapButton()->click();
    EXPECT_EQ(view->firstPicker()->currentText(), QStringLiteral("Svenska"));
    EXPECT_EQ(view->secondPicker()->currentText(), QStringLiteral("Deutsch"));
    EXPECT_EQ(view->sendButton(true)->text(), QStringLiteral("Svenska"));
    EXPECT_EQ(view->micButton(false)->text(), QStringLiteral("Deutsch"));
    EXPECT_EQ(UserDefaults::open()->value(QStringLiteral("tr.first")).toString(), QStringLiteral("sv-SE"));

    view->firstPicker()->setCurrentIndex(7);
    emit view->firstPicker()->activated(7);
    EXPECT_EQ(model().first().id, QStringLiteral("fr-FR"));
    EXPECT_EQ(view->micButton(true)->text(), QStringLiteral("Français"));
}
