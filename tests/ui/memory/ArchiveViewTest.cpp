/*
 * Archives exchanges in a context store, shows the archive view on it and reads the rows back as
 * text. The store holds notes beside the exchanges, so the tests also add notes and check that the
 * list leaves them out and that deleting spares them. Deleting one exchange goes through a message
 * box, whose buttons the test presses itself.
 */
#include "MemoryScreens.h"
#include "ui/memory/ArchiveView.h"
#include "ui/chat/ChatFrame.h"
#include "ui/memory/Tile.h"

#include <QPointer>
#include <QPushButton>

using namespace MemoryScreens;

namespace {
class Archive : public ScreenTest {
protected:
    // The second label of a row holds the exchange. value(1) gives an empty string when a row has
    // fewer labels, so a changed layout fails a comparison instead of crashing.
    QStringList exchanges() const {
        QStringList texts;
        for (const Tile* row : view.findChildren<Tile*>("exchangeRow"))
            texts.append(labelTexts(*row).value(1));
        return texts;
    }

    ArchiveView view{store};
};
}

TEST_F(Archive, ListsExchangesNewestFirstInFullAndNeverNotes) {
    addNotes(core(), {"Ich heiße Wenka."});
    QStringList longAnswer;
    // Long enough to show that the row doesn't shorten its text.
    for (int line = 1; line <= 300; ++line)
        longAnswer.append(QStringLiteral("Zeile %1").arg(line));
    store.archive("Nutzer: Erste Frage\nKI: Erste Antwort");
    store.archive("Nutzer: Zweite Frage\nKI: " + longAnswer.join("\n"));
    view.show();

    EXPECT_EQ(exchanges(), QStringList({"Nutzer: Zweite Frage\nKI: " + longAnswer.join("\n"),
                                        "Nutzer: Erste Frage\nKI: Erste Antwort"}));
    const QLabel* text = view.findChildren<Tile*>("exchangeRow").first()->findChildren<QLabel*>().value(1);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// Answers are archived as the model wrote them: the list shows them without Markdown's marks,
// and the user's words as typed.
TEST_F(Archive, ShowsAnswersWithoutTheirBoldMarksAndEscapes) {
    // In the answer the bold marks go and the backslash before each bracket and underscore is
    // dropped, so 3\_000 reads 3_000. The same marks in the question stay.
    store.archive(QStringLiteral("Nutzer: Was ist **2 \\* 3**?\nKI: **Sechs** \\(6\\), und 3\\_000 ist **viel** mehr."));
    view.show();
    EXPECT_EQ(exchanges(), QStringList{QStringLiteral("Nutzer: Was ist **2 \\* 3**?\nKI: Sechs (6), und 3_000 ist viel mehr.")});
}

TEST_F(Archive, DeletesOneExchangeOrAllOfThemButKeepsTheNotes) {
    addNotes(core(), {"Ich heiße Wenka."});
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Lund."});
    store.archive("Nutzer: Erste Frage\nKI: Erste Antwort");
    store.archive("Nutzer: Zweite Frage\nKI: Zweite Antwort");
    store.archive("Nutzer: Dritte Frage\nKI: Dritte Antwort");
    view.show();

    // Deleting one asks first, as deleting a saved chat does; Cancel keeps it.
    const QStringList all = exchanges();
    // Cancel comes first, so the row must still be there for the second round, which deletes it.
    // Index 1 is the middle exchange.
    for (const QMessageBox::ButtonRole answer : {QMessageBox::RejectRole, QMessageBox::DestructiveRole}) {
        Tile* second = view.findChildren<Tile*>("exchangeRow").value(1);
        QTest::mouseClick(button(*second, "Löschen"), Qt::LeftButton);
        // The box may be deleted once it closes. The QPointer then turns null, and the wait below
        // accepts that as well as a hidden box.
        QPointer<QMessageBox> question = ChatFrame::confirmation();
        ASSERT_NE(question, nullptr);
        // Cancel is the default button, so a stray Return deletes nothing.
        EXPECT_EQ(static_cast<QAbstractButton*>(question->defaultButton()), ChatFrame::buttonOf(question, QMessageBox::RejectRole));
        EXPECT_EQ(exchanges(), all) << "nothing is deleted before the answer";
        ChatFrame::buttonOf(question, answer)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return question.isNull() || !question->isVisible(); }));
    }
    EXPECT_EQ(exchanges(), QStringList({"Nutzer: Dritte Frage\nKI: Dritte Antwort",
                                        "Nutzer: Erste Frage\nKI: Erste Antwort"}));

    QTest::mouseClick(button(view, "Alle löschen"), Qt::LeftButton);
    EXPECT_TRUE(exchanges().isEmpty());
    EXPECT_EQ(noteTexts(core()), QStringList({"Ich heiße Wenka."}));
    EXPECT_EQ(noteTexts(travel), QStringList({"Ich fahre nach Lund."}));

    // With no exchanges left, a second press must not reach the notes: the two entries are the
    // core note and the travel note.
    QTest::mouseClick(button(view, "Alle löschen"), Qt::LeftButton);
    EXPECT_EQ(store.entries().size(), 2);
}
