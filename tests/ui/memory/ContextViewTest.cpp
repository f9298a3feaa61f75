/*
 * Shows the context tab on a store and checks its cards, the pages they open, and saving and
 * loading a backup. Most checks read labels by object name, and their wording depends on the
 * interface language, so the tests for other languages build a new view under each one. Backups go
 * through real file dialogs, which the tests find as open windows and answer in code. The last
 * tests feed in files that can't be used and check that the memory stays as it was and that the
 * user is told.
 */
#include "MemoryScreens.h"
#include "memory/ChatHistory.h"
#include "platform/store/AtomicFile.h"
#include "ui/chat/ChatFrame.h"
#include "ui/memory/ArchiveView.h"
#include "ui/memory/BackupDocument.h"
#include "ui/memory/ContextActions.h"
#include "ui/memory/ContextView.h"
#include "ui/memory/Tile.h"
#include "ui/memory/WindowDetailView.h"
#include "support/UiLanguage.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTimeZone>

using namespace MemoryScreens;

namespace {
class CoreKnowledgeTab : public ScreenTest {
protected:
    QString coreCount() const { return view.findChild<QLabel*>("coreCount")->text(); }
    // Searched inside the core card, so another card's bar can't be taken for it.
    QProgressBar* coreBar() const { return view.findChild<Tile*>("coreCard")->findChild<QProgressBar*>(); }

    // Chooses the file in the panel the button opened, as the user would.
    static void choose(ContextView& tab, const QString& buttonName, const QString& dialogName, const QString& path) {
        // The click has to return with the dialog still open, so that it can be found by name and
        // answered here. A missing dialog ends only this helper, not the test.
        QTest::mouseClick(tab.findChild<QAbstractButton*>(buttonName), Qt::LeftButton);
        auto* dialog = openWindow<QFileDialog>(dialogName);
        ASSERT_NE(dialog, nullptr) << dialogName.toStdString();
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    }
    static QString backupInfo(const ContextView& tab) { return tab.findChild<QLabel*>("backupInfo")->text(); }

    ContextView view{store};
};
}

TEST_F(CoreKnowledgeTab, CoreCardShowsTokenUseCountAndTheFirstEightNotes) {
    // Nine notes, one more than the preview holds: the count and the 9 × 5 = 45 tokens cover all
    // of them, the preview stops at the eighth.
    QStringList notes;
    for (int i = 1; i <= 9; ++i)
        notes.append(QStringLiteral("Notiz Nummer %1").arg(i));  // 14 characters: 5 tokens each
    addNotes(core(), notes);
    view.show();

    EXPECT_EQ(view.findChild<QLabel*>("coreName")->text(), QStringLiteral("Grundwissen"));
    EXPECT_EQ(coreCount(), "45 von 400 Tokens · 9 Notizen");
    EXPECT_EQ(coreBar()->value(), 45);
    EXPECT_EQ(coreBar()->maximum(), 400);
    QStringList preview;
    // All labels of a row are added, so the comparison also fails if a row shows more than the
    // note's text.
    for (const Tile* row : view.findChildren<Tile*>("notePreview"))
        preview.append(labelTexts(*row));
    EXPECT_EQ(preview, notes.mid(0, 8));
}

TEST_F(CoreKnowledgeTab, NotesBeyondTheCapacityFillTheBarAndShowTheRealUse) {
    // 300 + 150 = 450 tokens exceed the 400. QProgressBar ignores a value outside its range, so
    // the view has to cap it for the bar, while the text keeps the real sum.
    store.replaceAllNotes(core(), {{"Name: Wenka", 300}, {"Wohnort: Lund", 150}});
    EXPECT_EQ(coreCount(), "450 von 400 Tokens · 2 Notizen");
    EXPECT_EQ(coreBar()->value(), coreBar()->maximum());
}

TEST_F(CoreKnowledgeTab, CountLineFollowsTheInterfaceLanguage) {
    addNotes(core(), {"Ich heiße Wenka."});  // 16 characters: 6 tokens
    // A single note, so each language must also use its singular form.
    const struct {
        Lang lang;
        const char* line;
    } cases[] = {{Lang::de, "6 von 400 Tokens · 1 Notiz"},
                 {Lang::en, "6 of 400 tokens · 1 note"},
                 {Lang::sv, "6 av 400 tokens · 1 anteckning"}};
    for (const auto& c : cases) {
        // Declared before the view, so the view is built in this language and destroyed before the
        // language is set back.
        UiLanguage language(c.lang);
        ContextView localised(store);
        EXPECT_EQ(localised.findChild<QLabel*>("coreCount")->text(), QString::fromUtf8(c.line));
    }
}

// The core window was made and named before the interface turned German. Its card speaks
// the interface language of now, and keeps a name the user gave it.
TEST_F(CoreKnowledgeTab, CoreCardIsTitledInTheInterfaceLanguageUnlessRenamed) {
    // The stored name is English, so the titles below can't come straight from the store.
    ASSERT_EQ(core().name, QStringLiteral("Core knowledge"));
    const struct {
        Lang lang;
        const char* title;
    } cases[] = {{Lang::de, "Grundwissen"}, {Lang::en, "Core knowledge"}, {Lang::sv, "Grundkunskap"}};
    for (const auto& c : cases) {
        UiLanguage language(c.lang);
        ContextView localised(store);
        EXPECT_EQ(localised.findChild<QLabel*>("coreName")->text(), QString::fromUtf8(c.title));
        EXPECT_TRUE(localised.findChild<Tile*>("coreCard")->accessibleName().startsWith(QString::fromUtf8(c.title) + u','));
    }
    // A name that is no longer the default one must be shown as it is, whatever the language.
    store.rename(core(), QStringLiteral("Über mich"));
    UiLanguage swedish(Lang::sv);
    ContextView renamed(store);
    EXPECT_EQ(renamed.findChild<QLabel*>("coreName")->text(), QStringLiteral("Über mich"));
}

TEST_F(CoreKnowledgeTab, ArchiveCardCountsOnlyExchangesAndOpensTheArchive) {
    // A note is an entry of the store too, but the archive's count must stay 0.
    addNotes(core(), {"Ich heiße Wenka."});
    view.show();
    EXPECT_EQ(view.findChild<QLabel*>("archiveTitle")->text(), "Gesprächsarchiv (0)");
    store.archive("Nutzer: Hallo\nKI: Hallo!");
    EXPECT_EQ(view.findChild<QLabel*>("archiveTitle")->text(), "Gesprächsarchiv (1)");

    QTest::mouseClick(view.findChild<Tile*>("archiveCard"), Qt::LeftButton);
    EXPECT_NE(qobject_cast<ArchiveView*>(view.currentPage()), nullptr);
}

// The cards' symbols and the back button's are drawn from our own drawings, which a wrong
// name would leave blank: the archive's box and both cards' chevrons, at their sizes.
TEST_F(CoreKnowledgeTab, TheCardsAndTheBackButtonShowTheirSymbols) {
    // Returns the widths of the card's pictures in label order, skipping labels without one.
    // Device-independent sizes give the same numbers on a high-resolution screen.
    const auto symbolSizes = [this](const char* card) {
        QList<int> sizes;
        for (const QLabel* label : view.findChild<Tile*>(card)->findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                sizes.append(qRound(label->pixmap().deviceIndependentSize().width()));
        return sizes;
    };
    view.show();
    EXPECT_EQ(symbolSizes("archiveCard"), (QList<int>{16, 12}));  // the box, the chevron
    EXPECT_TRUE(symbolSizes("coreCard").contains(12));
    QTest::mouseClick(view.findChild<Tile*>("archiveCard"), Qt::LeftButton);
    EXPECT_FALSE(view.findChild<QToolButton*>("backButton")->icon().isNull());
}

TEST_F(CoreKnowledgeTab, CoreCardOpensTheEditorAndShowingTheTabAgainReturnsToTheRoot) {
    view.show();
    QTest::mouseClick(view.findChild<Tile*>("coreCard"), Qt::LeftButton);
    auto* editor = qobject_cast<WindowDetailView*>(view.currentPage());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->window(), core());

    // Hiding and showing is what switching tabs does to the view. The editor left open must not
    // come back.
    view.hide();
    view.show();
    EXPECT_EQ(view.currentPage(), view.root());
}

TEST_F(CoreKnowledgeTab, ExportThenImportAddsOnlyWhatTheOtherMemoryLacks) {
    // Together with the core note this makes one window and three notes, the numbers the import
    // reports. The core window isn't counted, as the other memory has its own.
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Lund.", "Ich fliege im Mai."});
    addNotes(core(), {"Ich heiße Wenka."});
    store.archive("Nutzer: Wie warm wird es?\nKI: 21 Grad.");
    view.show();

    const QString path = folder.path("Sicherung.json");
    choose(view, "exportButton", "exportDialog", path);
    EXPECT_EQ(backupInfo(view), "Gesichert: Sicherung.json");
    EXPECT_EQ(folder.read("Sicherung.json"), store.exportData());
    // Notes are private, so the saved file must give group and others no access. The owner's bits
    // are masked out and not judged.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFile::Permissions());

    ScratchFolder otherFolder;
    ContextStore other(otherFolder.path());
    ContextView otherView(other);
    otherView.show();
    choose(otherView, "importButton", "importDialog", path);
    EXPECT_EQ(backupInfo(otherView), "Importiert: 1 Fenster, 3 Notizen, 1 Gespräche.");
    EXPECT_EQ(other.notes(*other.coreWindow()).value(0).text, "Ich heiße Wenka.");
    // The first store's window value finds the notes in the other store, so an import keeps a
    // window's identity.
    EXPECT_EQ(other.notes(travel).size(), 2);

    // The same file again adds nothing, because what is already there is recognised and not
    // doubled.
    choose(otherView, "importButton", "importDialog", path);
    EXPECT_EQ(backupInfo(otherView), "Importiert: 0 Fenster, 0 Notizen, 0 Gespräche.");
}

TEST_F(CoreKnowledgeTab, AFileThatIsNoBackupLeavesTheMemoryAloneInEveryLanguage) {
    // Valid JSON, but a list. The missing file below gets the same line, so the user sees one
    // wording for both.
    folder.write("array.json", "[1, 2, 3]");
    const QList<ContextWindow> windows = store.windows();
    const struct {
        Lang lang;
        const char* file;
        const char* line;
    } cases[] = {
        {Lang::de, "array.json", "Import fehlgeschlagen: Die Datei ist keine Velmora-Sicherung."},
        {Lang::en, "missing.json", "Import failed: the file is not a Velmora backup."},
        {Lang::sv, "array.json", "Importen misslyckades: filen är ingen Velmora-säkerhetskopia."},
    };
    for (const auto& c : cases) {
        UiLanguage language(c.lang);
        ContextView localised(store);
        localised.show();
        QTest::mouseClick(localised.findChild<QAbstractButton*>("importButton"), Qt::LeftButton);
        auto* dialog = openWindow<QFileDialog>("importDialog");
        ASSERT_NE(dialog, nullptr);
        // The panel itself only offers existing files; this is the file vanishing meanwhile.
        emit dialog->fileSelected(folder.path(QString::fromUtf8(c.file)));
        // Emitting the signal by hand doesn't close the dialog, so it is dismissed here. That must
        // not disturb the line the import has written.
        dialog->reject();
        EXPECT_EQ(backupInfo(localised), QString::fromUtf8(c.line));
    }
    EXPECT_EQ(store.windows(), windows);
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(CoreKnowledgeTab, ASaveThatFailsSaysSoAndTheSuccessLineIsGermanEverywhere) {
    UiLanguage english(Lang::en);
    ContextView localised(store);
    localised.show();
    QTest::mouseClick(localised.findChild<QAbstractButton*>("exportButton"), Qt::LeftButton);
    auto* dialog = openWindow<QFileDialog>("exportDialog");
    ASSERT_NE(dialog, nullptr);
    // The folder doesn't exist, so writing fails. Only the start of the line is compared, which
    // leaves the reason after it open.
    emit dialog->fileSelected(folder.path("no-such-folder/backup.json"));
    EXPECT_TRUE(localised.findChild<QLabel*>("backupInfo")->text().startsWith("Backup failed: "));
    // The same dialog reports a second file, and this save must replace the failure line.
    emit dialog->fileSelected(folder.path("backup.json"));
    dialog->reject();
    EXPECT_EQ(localised.findChild<QLabel*>("backupInfo")->text(), "Gesichert: backup.json");
}

TEST(BackupDocument, DefaultNameCarriesTheUtcDate) {
    // Half past midnight in Berlin is 23:30 UTC on the 7th, as winter time is one hour ahead. In
    // New York, five hours behind, 23:30 on the 7th is already 04:30 UTC on the 8th.
    const struct {
        QDateTime now;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 7), QTime(12, 0), QTimeZone::utc()), "Velmora-Kontexte-2026-03-07"},
        // Just after midnight in Berlin it is still the previous day in UTC.
        {QDateTime(QDate(2026, 3, 8), QTime(0, 30), QTimeZone("Europe/Berlin")), "Velmora-Kontexte-2026-03-07"},
        {QDateTime(QDate(2026, 3, 7), QTime(23, 30), QTimeZone("America/New_York")), "Velmora-Kontexte-2026-03-08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupDocument::defaultFileName(c.now), QString::fromUtf8(c.name)) << c.name;
}

TEST_F(CoreKnowledgeTab, AFileOverTheImportCapIsCalledTooLarge) {
    // One byte over the cap. The content is no backup either, so the expected line also shows that
    // the size is judged before the content.
    QFile huge(folder.path("huge.json"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Sparse: the size the cap judges without the bytes on disk.
    ASSERT_TRUE(huge.resize(AtomicFile::defaultReadCap + 1));
    huge.close();
    view.show();

    choose(view, "importButton", "importDialog", huge.fileName());

    EXPECT_EQ(backupInfo(view), "Import fehlgeschlagen: Die Datei ist zu groß (höchstens 256 MB).");
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(CoreKnowledgeTab, UnreadableFilesSetAsideAreShownUntilTheUserDeletesThem) {
    // Both files break off in the middle, so neither can be parsed.
    folder.write("context.json", "{\"windows\": [");
    folder.write("chats.json", "[{");
    // A new store is needed because the fixture's own was made before the broken file was written.
    // The history and then the tab follow, so both files are already set aside when the tab is
    // built.
    ContextStore broken(folder.path());
    ChatHistory history(folder.path(), broken);
    ContextView tab(broken);
    tab.show();
    const auto* line = tab.findChild<QLabel*>("setAsideFiles");
    ASSERT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().contains(QFileInfo(broken.setAsidePath()).fileName()));
    EXPECT_TRUE(line->text().contains(QFileInfo(history.setAsidePath()).fileName()));

    // The tab is given only the store, yet its button must also remove the copy the chat history
    // set aside. It asks first, so nothing goes before the box is answered.
    QTest::mouseClick(tab.setAsideDeleteButton(), Qt::LeftButton);
    QMessageBox* question = ChatFrame::confirmation();
    ASSERT_NE(question, nullptr);
    ChatFrame::buttonOf(question, QMessageBox::DestructiveRole)->click();

    EXPECT_TRUE(broken.setAsideCopies().isEmpty());
    EXPECT_TRUE(history.setAsideCopies().isEmpty());
    // The line is hidden, not deleted, so the pointer taken at the start is still good here.
    EXPECT_FALSE(line->isVisible());
    EXPECT_FALSE(tab.setAsideDeleteButton()->isVisible());
}
