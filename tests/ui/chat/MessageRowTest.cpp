/*
 * Checks what a MessageRow builds from a ChatMessage and what it does when that message changes.
 * The tests fill a message, make a row from it or pass the changed message to setMessage, and then
 * look up child widgets by type or object name to compare texts, click buttons and read signals
 * caught by spies. Where it matters whether a widget was kept or made anew, QPointers are taken
 * before setMessage and looked at after it. Texts that depend on the interface language need a
 * UiLanguage object created before the row.
 */
#include "engine/MarkdownText.h"
#include "support/OpenedUrls.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"
#include "ui/TextView.h"
#include "ui/chat/Bubble.h"
#include "ui/chat/CoreSuggestion.h"
#include "ui/chat/FileChip.h"
#include "ui/chat/LinkChip.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/TableTile.h"
#include "ui/chat/ToolChip.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <ctime>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The false marks a reply; tests of the user's own messages pass true there. With `working` set,
// the text is a status line and not yet an answer.
ChatMessage answer(const QString& text, bool working = false) {
    ChatMessage message(false, text);
    message.working = working;
    return message;
}

// Looks at the first bubble found in the row. Without one it returns a marker text instead of
// following a null pointer, so the comparison fails readably and the test goes on.
QString bubbleText(const MessageRow& row) {
    const auto* bubble = row.findChild<Bubble*>();
    return bubble ? bubble->shownText() : QStringLiteral("<no bubble>");
}

QStringList linkChipTitles(const MessageRow& row) {
    QStringList titles;
    for (const LinkChip* chip : row.findChildren<LinkChip*>())
        titles.append(chip->text());
    return titles;
}

}

TEST(MessageRow, AnAnswerShowsTextWithoutItsLinksAndTheLinksAsChips) {
    const UiLanguage german(Lang::de);
    MessageRow row(answer(QStringLiteral("Mehr dazu in der [Quelle](https://example.com/a). Oder [Mail](mailto:a@example.com).")));

    // A link is cut out with its title and address while the text around it stays: the space
    // before it and the full stop after it remain, which gives `der .` and `Oder .`.
    EXPECT_EQ(bubbleText(row), QStringLiteral("Mehr dazu in der . Oder ."));
    const QList<LinkChip*> chips = row.findChildren<LinkChip*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(0)->text(), QStringLiteral("Quelle"));
    EXPECT_EQ(chips.at(0)->symbol(), QStringLiteral("arrow.up.right.square"));
    EXPECT_EQ(chips.at(0)->toolTip(), QStringLiteral("https://example.com/a"));
    EXPECT_EQ(chips.at(1)->symbol(), QStringLiteral("envelope"));
    EXPECT_EQ(chips.at(1)->toolTip(), QStringLiteral("Öffnet das Mailprogramm mit diesem Entwurf"));
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("author"))->text(), QStringLiteral("Velmora"));
}

TEST(MessageRow, ClickingALinkChipOpensItsAddress) {
    // Has to exist before the click, as the opened address is read from its list. The click is
    // delivered directly, so the list can be compared right after it.
    OpenedUrls opened;
    MessageRow row(answer(QStringLiteral("[Quelle](https://example.com/a)")));
    QTest::mouseClick(row.findChild<LinkChip*>(), Qt::LeftButton);
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
}

TEST(MessageRow, AUserMessageIsShownLiterallyWithoutChips) {
    ChatMessage question(true, QStringLiteral("**Fett?** [Link](https://example.com)"));
    question.tools = {QStringLiteral("Websuche: x")};
    MessageRow row(question);
    EXPECT_EQ(bubbleText(row), QStringLiteral("**Fett?** [Link](https://example.com)"));
    EXPECT_TRUE(linkChipTitles(row).isEmpty());
    EXPECT_TRUE(row.findChildren<ToolChip*>().isEmpty());
}

TEST(MessageRow, AWorkingAnswerShowsItsStatusAndNoLinkChips) {
    const UiLanguage german(Lang::de);
    struct Case {
        QString text;
        QString shown;
    };
    // An empty status is replaced by the text `Denkt nach …`. A status with text is shown as
    // written, so the link in the second case keeps its brackets and address in the bubble and
    // gets no chip.
    const Case cases[] = {
        {QString(), QStringLiteral("Denkt nach …")},
        {QStringLiteral("Suche im Internet … [x](https://example.com)"), QStringLiteral("Suche im Internet … [x](https://example.com)")},
    };
    for (const Case& c : cases) {
        ChatMessage working = answer(c.text, true);
        working.tools = {QStringLiteral("Websuche: Malmö (3 Treffer)")};
        MessageRow row(working);
        EXPECT_EQ(bubbleText(row), c.shown);
        EXPECT_TRUE(linkChipTitles(row).isEmpty());
        EXPECT_EQ(row.findChildren<ToolChip*>().size(), 1);
    }
}

TEST(MessageRow, ToolChipsShowTheirLinesInTheUiLanguageWithSymbols) {
    const UiLanguage english(Lang::en);
    ChatMessage message = answer(QStringLiteral("Sonnig."));
    // The message holds its tool lines in German, and they are translated only for showing:
    // `Wetter: Malmö` becomes `Weather: Malmö`.
    message.tools = {QStringLiteral("Wetter: Malmö"), QStringLiteral("Abgerufen: Open-Meteo für Malmö")};
    MessageRow row(message);
    const QList<ToolChip*> chips = row.findChildren<ToolChip*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(0)->text(), QStringLiteral("Weather: Malmö"));
    EXPECT_EQ(chips.at(0)->symbol(), QStringLiteral("cloud.sun"));
    EXPECT_EQ(chips.at(1)->text(), QStringLiteral("Fetched: Open-Meteo for Malmö"));
    EXPECT_EQ(chips.at(1)->symbol(), QStringLiteral("link"));
}

TEST(MessageRow, ATableShowsAsManyCellsPerRowAsTheHeaderHasColumns) {
    ChatMessage message = answer(QStringLiteral("Hier:"));
    // The header sets two columns. The first data row is one cell short and the second one cell
    // too long, so cell (1, 1) must come out empty and `zu viel` must not appear at (2, 2). Row 0
    // of cellText is the header, which puts the data at rows 1 and 2.
    message.table = TableData{QStringLiteral("T"),
                              {QStringLiteral("Name"), QStringLiteral("Betrag")},
                              {{QStringLiteral("Miete")}, {QStringLiteral("Strom"), QStringLiteral("45"), QStringLiteral("zu viel")}}};
    MessageRow row(message);
    const auto* table = row.findChild<TableTile*>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellText(0, 1), QStringLiteral("Betrag"));
    EXPECT_EQ(table->cellText(1, 0), QStringLiteral("Miete"));
    EXPECT_EQ(table->cellText(1, 1), QString());
    EXPECT_EQ(table->cellText(2, 1), QStringLiteral("45"));
    EXPECT_EQ(table->cellText(2, 2), QString());
    EXPECT_EQ(table->cellText(2, 0), QStringLiteral("Strom"));
}

TEST(MessageRow, FileChipsAskToOpenOrSaveTheirFile) {
    const UiLanguage english(Lang::en);
    ChatMessage message = answer(QStringLiteral("Fertig."));
    const GeneratedFile file{.name = QStringLiteral("Brief.pdf"), .data = QByteArray("%PDF"), .format = ExportFormat::pdf};
    message.files = {file};
    MessageRow row(message);
    QSignalSpy opened(&row, &MessageRow::openFileRequested);
    QSignalSpy saved(&row, &MessageRow::saveFileRequested);

    auto* chip = row.findChild<FileChip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->findChild<QLabel*>(QStringLiteral("fileName"))->text(), QStringLiteral("Brief.pdf"));
    auto* open = chip->findChild<QPushButton*>(QStringLiteral("openFile"));
    auto* save = chip->findChild<QPushButton*>(QStringLiteral("saveFile"));
    EXPECT_EQ(open->text(), QStringLiteral("Open"));
    EXPECT_EQ(save->text(), QStringLiteral("Save …"));
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().value<GeneratedFile>(), file);
    EXPECT_EQ(saved.size(), 1);
}

TEST(MessageRow, TheCoreSuggestionHandsOnAllSuggestions) {
    const UiLanguage english(Lang::en);
    ChatMessage message = answer(QStringLiteral("Gern."));
    message.coreSuggestions = {QStringLiteral("Wohnt in Malmö."), QStringLiteral("Hat einen Hund.")};
    MessageRow row(message);
    QSignalSpy accepted(&row, &MessageRow::coreRequested);
    auto* button = row.findChild<CoreSuggestion*>();
    ASSERT_NE(button, nullptr);
    // The label joins the suggestions with a space behind a translated lead-in, while the signal
    // hands on the list unjoined, so the receiver still gets two entries.
    EXPECT_EQ(button->text(), QStringLiteral("Add to core knowledge: Wohnt in Malmö. Hat einen Hund."));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_EQ(accepted.first().first().toStringList(), message.coreSuggestions);
}

TEST(MessageRow, ALongSuggestionIsCutAfterTwoLines) {
    const QFont font;
    // The phrase has 17 characters with its trailing space, so 20 repetitions make 340, far more
    // than two lines of width 200 can take. The cut result has one line break and ends in an
    // ellipsis; a text that fits comes back unchanged.
    const QString title = CoreSuggestion::title({QString(QStringLiteral("sehr lange Notiz ")).repeated(20)});
    const QString shown = CoreSuggestion::twoLines(title, font, 200);
    EXPECT_EQ(shown.count(u'\n'), 1);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
    EXPECT_EQ(CoreSuggestion::twoLines(QStringLiteral("kurz"), font, 200), QStringLiteral("kurz"));
}

TEST(MessageRow, NewStateOfTheSameMessageRedrawsTheRow) {
    // The row starts as an empty answer in progress and is finished by setMessage alone, so link
    // chip and note must appear after construction. Removing the link at the end also drops the
    // space before it, leaving `Fertig:`.
    ChatMessage message = answer(QString(), true);
    MessageRow row(message);
    message.working = false;
    message.text = QStringLiteral("Fertig: [Quelle](https://example.com)");
    message.note = QStringLiteral("Notiert: Hund");
    row.setMessage(message);
    EXPECT_EQ(bubbleText(row), QStringLiteral("Fertig:"));
    EXPECT_EQ(linkChipTitles(row), QStringList{QStringLiteral("Quelle")});
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("note"))->text(), QStringLiteral("Notiert: Hund"));
}

// A screen reader hears every name a new label or chip gets: the end of a turn (the
// memory's note, tool chips, suggestions) makes the row anew, and the header line and the
// link chips stay the same widgets; link chips that changed are made anew.
TEST(MessageRow, ARowMadeAnewKeepsTheHeaderAndLinkChipsThatShowTheSame) {
    ChatMessage message = answer(QStringLiteral("Fertig: [Quelle](https://example.com) und [Mehr](https://example.org)"));
    MessageRow row(message);
    // A QPointer turns null when its widget is destroyed. That tells a kept widget from a new one
    // even when the new one gets the same address, which a plain pointer could not.
    const QPointer<QLabel> author = row.findChild<QLabel*>(QStringLiteral("author"));
    const QPointer<LinkChip> chip = row.findChild<LinkChip*>();
    ASSERT_TRUE(author && chip);

    message.note = QStringLiteral("Notiert: Hund");
    message.tools = {QStringLiteral("Wetter: Berlin")};
    row.setMessage(message);
    ASSERT_NE(row.findChild<QLabel*>(QStringLiteral("note")), nullptr);
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("author")), author.data());
    EXPECT_EQ(row.findChild<LinkChip*>(), chip.data());
    EXPECT_EQ(linkChipTitles(row), (QStringList{QStringLiteral("Quelle"), QStringLiteral("Mehr")}));

    // The links shrink from two to one. Although the first link is the same, its old chip is
    // expected to go, and as no event loop runs before the check, it has to be deleted within
    // setMessage and not by deleteLater.
    message.text = QStringLiteral("Fertig: [Quelle](https://example.com)");
    row.setMessage(message);
    EXPECT_TRUE(author) << "the header shows the same";
    EXPECT_FALSE(chip) << "the links changed";
    EXPECT_EQ(linkChipTitles(row), QStringList{QStringLiteral("Quelle")});

    const QPointer<QLabel> time = row.findChild<QLabel*>(QStringLiteral("time"));
    const QString before = time->text();
    message.date = message.date.addSecs(-3600);
    row.setMessage(message);
    ASSERT_TRUE(author && time) << "the header changes in place";
    EXPECT_NE(time->text(), before);
}

// What a screen reader is told while an answer is written and when it ends: each line of the
// row is made once and changes in place, so the end of a turn names no label anew.
TEST(MessageRow, AnAnswerThatEndsKeepsTheLinesItWasWrittenWith) {
    const UiLanguage german(Lang::de);
    ChatMessage message = answer(QString(), true);
    message.tools = {QStringLiteral("Kalender: 2026-12-17")};
    MessageRow row(message);
    const auto part = [&](const char* name) { return QPointer<QLabel>(row.findChild<QLabel*>(QLatin1String(name))); };
    const QPointer<QLabel> author = part("author");
    const QPointer<QLabel> time = part("time");
    const QPointer<ToolChip> chip = row.findChild<ToolChip*>();
    ASSERT_TRUE(author && time && chip);
    EXPECT_EQ(row.findChild<QToolButton*>(QStringLiteral("readAloud")), nullptr);
    const QPointer<Bubble> preparing = row.findChild<Bubble*>();
    message.text = QStringLiteral("Schaue in den Kalender …");
    row.setMessage(message);
    EXPECT_TRUE(preparing) << "a new status is shown in place";
    EXPECT_EQ(bubbleText(row), message.text);

    // One step in the life of the message. The changes work on the same message, so the stages
    // build on each other. A null `note` skips the checks of the note label; `answerButtons` tells
    // whether reading aloud and the export menu are offered.
    struct Stage {
        const char* what;
        std::function<void(ChatMessage&)> change;
        const char* note;
        bool answerButtons;
    };
    // The order matters: the last stage clears the text and sets `working` again but leaves the
    // note of the third stage in place, so `Gemerkt: Zahnarzt` is expected once more while the
    // buttons disappear.
    const Stage stages[] = {
        {"the text comes", [](ChatMessage& m) { m.working = false; m.text = QStringLiteral("Am Donnerstag: Zahnarzt"); },
         nullptr, true},
        {"the memory starts learning", [](ChatMessage& m) { m.note = QStringLiteral("Kontext wird aktualisiert …"); },
         "Kontext wird aktualisiert …", true},
        {"the memory has learnt", [](ChatMessage& m) { m.note = QStringLiteral("Gemerkt: Zahnarzt"); }, "Gemerkt: Zahnarzt",
         true},
        {"the answer is written again", [](ChatMessage& m) { m.working = true; m.text.clear(); }, "Gemerkt: Zahnarzt", false},
    };
    QPointer<QLabel> note;
    for (const Stage& stage : stages) {
        stage.change(message);
        row.setMessage(message);
        EXPECT_TRUE(author && time && chip) << stage.what;
        EXPECT_EQ(row.findChildren<QToolButton*>(QStringLiteral("readAloud")).size(), stage.answerButtons ? 1 : 0) << stage.what;
        EXPECT_EQ(row.findChildren<QToolButton*>(QStringLiteral("exportMenu")).size(), stage.answerButtons ? 1 : 0) << stage.what;
        if (!stage.note)
            continue;
        if (!note)
            note = part("note");
        ASSERT_TRUE(note) << stage.what;
        EXPECT_EQ(part("note"), note.data()) << stage.what;
        EXPECT_EQ(note->text(), QString::fromUtf8(stage.note)) << stage.what;
    }
    EXPECT_EQ(chip->text(), QStringLiteral("Kalender: 2026-12-17"));

    // A second tool line changes the set of chips, so the first chip goes although its own line is
    // the same. Resetting the note removes its label instead of leaving an empty one.
    message.tools.append(QStringLiteral("Erinnerung: Zahnbürste"));
    message.note.reset();
    row.setMessage(message);
    EXPECT_FALSE(chip) << "the chips changed";
    EXPECT_FALSE(note) << "the note is gone";
    EXPECT_EQ(row.findChildren<ToolChip*>().size(), 2);
}

TEST(MessageRow, OnlyAFinishedAnswerWithTextOffersToBeSavedAsPdfWordOrText) {
    const UiLanguage german(Lang::de);
    MessageRow finished(answer(QStringLiteral("Der Brief ist fertig.")));
    auto* button = finished.findChild<QToolButton*>(QStringLiteral("exportMenu"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Antwort als Datei sichern"));
    QStringList entries;
    for (const QAction* action : button->menu()->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Als PDF sichern …"), QStringLiteral("Als Word sichern …"),
                                    QStringLiteral("Als Text sichern …")}));
    QSignalSpy requested(&finished, &MessageRow::exportRequested);
    button->menu()->actions().at(1)->trigger();
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.first().first().value<ExportFormat>(), ExportFormat::word);

    // The cases without a menu: a message of the user, an answer still in the making although it
    // has text, and a finished answer with no text.
    const ChatMessage withoutMenu[] = {ChatMessage(true, QStringLiteral("Frage")), answer(QStringLiteral("Status …"), true),
                                       answer(QString())};
    // The temporary row lives until the end of the whole expression, so the pointer found in it is
    // compared while the row still exists.
    for (const ChatMessage& message : withoutMenu)
        EXPECT_EQ(MessageRow(message).findChild<QToolButton*>(QStringLiteral("exportMenu")), nullptr) << message.text.toStdString();
}

namespace {
// Every kind of part a row can hold, one message each.
QList<std::pair<const char*, ChatMessage>> messagesOfEveryKind() {
    ChatMessage question(true, QStringLiteral("Wie warm wird es morgen?"));
    question.attachments = {{QStringLiteral("tarife.csv"), QStringLiteral("tablecells")}};
    ChatMessage long_ = answer(QStringLiteral("Morgen wird es in Malmö sonnig und warm, am Abend zieht Regen auf. ").repeated(6));
    ChatMessage paragraphs = answer(QStringLiteral("Erstens.\n\nZweitens, mit **etwas** mehr Text.\nDrittens.\n- Viertens"));
    ChatMessage table = answer(QStringLiteral("Hier:"));
    table.table = TableData{QStringLiteral("T"),
                            {QStringLiteral("Name"), QStringLiteral("Betrag")},
                            {{QStringLiteral("Miete"), QStringLiteral("950")}, {QStringLiteral("Strom"), QStringLiteral("45")}}};
    ChatMessage tools = answer(QStringLiteral("Es wird sonnig."));
    tools.tools = {QStringLiteral("Wetter: Malmö"), QStringLiteral("Abgerufen: Open-Meteo für Malmö")};
    tools.note = QStringLiteral("Gemerkt: wohnt in Malmö");
    ChatMessage file = answer(QStringLiteral("Fertig."));
    file.files = {GeneratedFile{.name = QStringLiteral("Brief.pdf"), .data = QByteArray("%PDF"), .format = ExportFormat::pdf}};
    file.coreSuggestions = {QStringLiteral("Wohnt in Malmö.")};
    return {{"question with attachment", question}, {"long answer", long_}, {"paragraphs", paragraphs},
            {"table", table}, {"tools and note", tools}, {"file and suggestion", file},
            {"working", answer(QString(), true)}};
}
}

// A long chat places rows it has not built at this height: the scroll bar and the rows
// around must move little when they are built.
TEST(MessageRow, TheTimeOfAMessageKeptInUtcIsShownInLocalTime) {
    // Kept so that the zone can be put back, as the variable belongs to the whole process and
    // would reach later tests. nullopt stands for an unset variable, which must be unset again and
    // not left empty.
    const std::optional<QByteArray> zone = qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    qputenv("TZ", "Asia/Kolkata");  // UTC+5:30 all year
    // Makes the C library take over the changed TZ; for the same reason it is called again once
    // the old zone is back.
    tzset();
    ChatMessage message(true, QStringLiteral("Hallo"));
    // 8:00 UTC plus 5:30 is 13:30 in the test zone. The expected text is formatted with the
    // clock's locale, so the check holds for 12-hour and 24-hour clocks.
    message.date = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    MessageRow row(message);
    const QString shown = row.findChild<QLabel*>(QStringLiteral("time"))->text();
    zone ? qputenv("TZ", *zone) : qunsetenv("TZ");
    tzset();
    EXPECT_EQ(shown, Lang::clockLocale().toString(QTime(13, 30), QLocale::ShortFormat));
}

TEST(MessageRow, AnUnbuiltRowHoldsAboutTheHeightItTakesWhenBuilt) {
    constexpr int width = 420;
    for (const auto& [kind, message] : messagesOfEveryKind()) {
        SCOPED_TRACE(kind);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Without margins the row gets the full width of 420, the same width the estimate is made
        // for. The stretch below it takes up the rest of the 1000, so the row is not pulled beyond
        // its own height.
        column->setContentsMargins(0, 0, 0, 0);
        auto* built = new MessageRow(message, &window);
        column->addWidget(built);
        column->addStretch(1);
        window.resize(width, 1000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const MessageRow unbuilt(message, nullptr, MessageRow::Build::later);

        const int estimate = unbuilt.heightForWidth(width);
        // Asking for the height must not build the row, or putting off the building would gain
        // nothing.
        EXPECT_FALSE(unbuilt.isBuilt());
        // The text wraps once it knows its width, a few turns of the event loop later on a busy machine.
        QTest::qWaitFor([&] { return std::abs(estimate - built->height()) <= built->height() / 5; }, 2000);
        // The tolerance is a fifth of the real height in whole pixels: a row 100 high accepts
        // estimates from 80 to 120. The wait above only gives the layout time; this check decides.
        EXPECT_NEAR(estimate, built->height(), built->height() / 5) << "estimated " << estimate;
    }
}

// Snapshots of a streaming answer can come faster than the event loop turns: each is on
// screen at once, not only after a turn that the next snapshot leaves no room for.
TEST(MessageRow, EachSnapshotOfAStreamingAnswerIsVisibleAtOnce) {
    ChatMessage message = answer(QString(), true);
    MessageRow row(message);
    row.resize(500, 300);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // From here on the test does not turn the event loop, so a bubble that is visible after
    // setMessage was made visible by setMessage itself.
    message.working = false;
    for (const QString& snapshot : {QStringLiteral("Es"), QStringLiteral("Es war"), QStringLiteral("Es war einmal ein Baum.")}) {
        message.text = snapshot;
        row.setMessage(message);
        const auto* bubble = row.findChild<Bubble*>();
        ASSERT_NE(bubble, nullptr) << snapshot.toStdString();
        // A child added to a window already on screen stays hidden until something shows it, and a
        // layout does so only through a posted event. A new bubble therefore has to be shown
        // directly.
        EXPECT_TRUE(bubble->isVisible()) << snapshot.toStdString();
        EXPECT_EQ(bubble->shownText(), snapshot);
    }
}

namespace {

// An answer's row in an active window, with the keyboard on the answer and the caret in it.
class FocusedAnswer : public ::testing::Test {
protected:
    // Members are initialized in the order of their declaration: the language, the message, then
    // the row made from it. The checks here are EXPECT, because ASSERT returns from the function
    // and cannot be used in a constructor.
    FocusedAnswer() : message(answer(QStringLiteral("Schnee fällt leise auf das Dach, der Winter hält die Welt noch wach."))),
                      row(message) {
        row.resize(500, 400);
        row.show();
        row.activateWindow();
        // A widget gets the keyboard focus only in an active window, so the activation is awaited
        // before setFocus, and the focus before the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&row));
        text = qobject_cast<TextView*>(row.answerText());
        text->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }));
        QTextCursor caret = text->textCursor();
        // Position 7 is just before `fällt`, behind the six letters of `Schnee` and a space. It
        // also lies inside the later, shorter text `Schnee fällt.` with its 13 characters, so the
        // caret can stay there.
        caret.setPosition(7);
        text->setTextCursor(caret);
    }

    const UiLanguage german{Lang::de};
    ChatMessage message;
    MessageRow row;
    TextView* text = nullptr;
};

}

// The end of a turn adds tools, a note, chips or cited sources to the row, which is built
// anew: the answer's view stays, and with it the keyboard, its ring and the reader's place.
TEST_F(FocusedAnswer, KeepsTheKeyboardAndCaretWhateverTheEndOfTheTurnAddsToTheRow) {
    // The changes add up in this order: the shorter text replaces the answer, and the last change
    // appends to that shorter text.
    const std::vector<std::pair<const char*, std::function<void(ChatMessage&)>>> changes{
        {"tools", [](ChatMessage& m) { m.tools = {QStringLiteral("Websuche: Winter")}; }},
        {"note", [](ChatMessage& m) { m.note = QStringLiteral("Kontext wird aktualisiert …"); }},
        {"core suggestion", [](ChatMessage& m) { m.coreSuggestions = {QStringLiteral("Mag Schnee")}; }},
        {"shorter text", [](ChatMessage& m) { m.text = QStringLiteral("Schnee fällt."); }},
        {"link chip", [](ChatMessage& m) { m.text += QStringLiteral(" Mehr: https://example.com/winter"); }},
    };
    for (const auto& [what, change] : changes) {
        change(message);
        row.setMessage(message);
        EXPECT_EQ(row.answerText(), text) << what;
        EXPECT_TRUE(text->hasFocus()) << what << ": focus on " << QApplication::focusWidget();
        EXPECT_EQ(text->textCursor().position(), 7) << what;
        EXPECT_EQ(bubbleText(row), MarkdownText::withoutLinks(message.text)) << what;
    }
    EXPECT_EQ(linkChipTitles(row).size(), 1);
    EXPECT_NE(row.findChild<QLabel*>(QStringLiteral("note")), nullptr);
    // A second bubble would be an old one left behind beside the kept one.
    EXPECT_EQ(row.findChildren<Bubble*>().size(), 1);
}

TEST_F(FocusedAnswer, TabGoesOnFromTheAnswerToTheChipUnderIt) {
    // The link chip is made only now, when the answer's view already has the focus, so its place
    // in the tab order has to be right after a change and not just after construction.
    message.text += QStringLiteral(" Mehr: https://example.com/winter");
    message.note = QStringLiteral("Notiert: Schnee");
    row.setMessage(message);
    ASSERT_TRUE(text->hasFocus());
    QTest::keyClick(text, Qt::Key_Tab);
    const QList<LinkChip*> chips = row.findChildren<LinkChip*>();
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), chips.at(0)) << "focus on " << QApplication::focusWidget();
}

// An answer being prepared has no text to keep: its spinner gives way to a new view.
TEST(MessageRow, AnAnswerThatWasBeingPreparedShowsItsTextInANewView) {
    ChatMessage message = answer(QStringLiteral("Denkt nach …"), true);
    MessageRow row(message);
    // While `working` is set there is no answer view, even though the status has text; the return
    // to `working` below gives the view up again.
    EXPECT_EQ(row.answerText(), nullptr);
    message.working = false;
    message.text = QStringLiteral("Hier ist es.");
    row.setMessage(message);
    ASSERT_NE(row.answerText(), nullptr);
    EXPECT_EQ(bubbleText(row), QStringLiteral("Hier ist es."));
    message.working = true;
    message.text = QStringLiteral("Neuer Versuch …");
    row.setMessage(message);
    EXPECT_EQ(row.answerText(), nullptr);
    EXPECT_EQ(bubbleText(row), QStringLiteral("Neuer Versuch …"));
}
