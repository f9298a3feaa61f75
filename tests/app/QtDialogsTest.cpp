/*
 * Checks Qt's own widget file dialogs as the app sets them up: their translated texts, the width
 * of their date column and the folder they open in. Dialogs the test builds itself are inspected
 * directly through the object names of Qt's child widgets. Those that block their caller are
 * handled by whenADialogOpens, which must be armed before the call that opens the dialog. The
 * folder tests share the stored modelPath setting, the VELMORA_MODEL variable and the models
 * folder on disk, so they set or clear what they depend on first.
 */
#include "app/QtTranslations.h"
#include "platform/lm/ModelLocator.h"
#include "support/ScratchFolder.h"
#include "ui/FileDialogColumns.h"
#include "ui/chat/AttachmentDialog.h"
#include "ui/settings/ModelFileButton.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs `look` on the next file dialog as soon as it is shown modally; `look` closes it.
void whenADialogOpens(std::function<void(QFileDialog&)> look) {
    // A modal dialog blocks the code that opened it, but its nested event loop still delivers
    // timeouts, so the timer can reach in from there.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A dialog can be active before it is visible; the timer then simply tries again at the
        // next tick.
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        // Stopped before `look` runs, so that an event loop spun inside `look` cannot start it a
        // second time. The deletion waits for the event loop, which keeps the running lambda and
        // its captures alive.
        poll->stop();
        look(*dialog);
    });
    poll->start(20);
}

struct DialogTexts {
    QString lookIn;
    QString fileName;
    QString cancel;
};

// Needs a dialog with DontUseNativeDialog set, since the labels are looked up by the names Qt
// gives them in its own dialog. Without a button box the cancel text is empty.
DialogTexts textsOf(QFileDialog& dialog) {
    const QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>(u"buttonBox"_s);
    return {dialog.findChild<QLabel*>(u"lookInLabel"_s)->text(), dialog.findChild<QLabel*>(u"fileNameLabel"_s)->text(),
            buttons ? buttons->button(QDialogButtonBox::Cancel)->text() : QString()};
}

}

TEST(QtDialogs, SpeakTheInterfaceLanguage) {
    // The ampersand marks the shortcut letter and is part of what QLabel::text() returns, so it
    // belongs in the expected text.
    const std::pair<Lang, QString> fileNameLabels[] = {
        {Lang::de, u"Datei&name:"_s},
        {Lang::sv, u"Fil&namn:"_s},
        {Lang::en, u"File &name:"_s},
    };
    for (const auto& [lang, label] : fileNameLabels) {
        // Declared before the dialog, so the translation is in place when the dialog sets its
        // texts and outlives it. Both go at the end of each round, before the next language is
        // installed.
        const std::unique_ptr<QTranslator> installed = QtTranslations::install(lang);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        EXPECT_EQ(textsOf(dialog).fileName, label) << lang.rawValue().toStdString();
    }
    {
        const std::unique_ptr<QTranslator> german = QtTranslations::install(Lang::de);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        EXPECT_EQ(textsOf(dialog).lookIn, u"Suchen in:"_s);
        EXPECT_EQ(textsOf(dialog).cancel, u"Abbrechen"_s);
    }
    // Gone with its object: the next dialog is English again.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(textsOf(dialog).lookIn, u"Look in:"_s);
}

// Debian's Swedish catalogue lacks the texts of the buttons, the file types and a few
// labels; our own catalogue brings them, and the others' texts stay Qt's.
TEST(QtDialogs, TheSwedishFileDialogHasNoEnglishLeft) {
    const ScratchFolder folder;
    // Gives the file model a folder whose type text can be asked for.
    QDir(folder.path()).mkdir(u"Kvitton"_s);
    struct Case {
        Lang lang;
        QString cancel;
        QString lookIn;
        QString folderType;
    };
    const Case cases[] = {
        {Lang::sv, u"Avbryt"_s, u"Leta i:"_s, u"Mapp"_s},
        {Lang::de, u"Abbrechen"_s, u"Suchen in:"_s, u"Verzeichnis"_s},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QTranslator> installed = QtTranslations::install(c.lang);
        ASSERT_NE(installed, nullptr);
        QFileDialog dialog(nullptr, QString(), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const std::string lang = c.lang.rawValue().toStdString();
        EXPECT_EQ(textsOf(dialog).cancel, c.cancel) << lang;
        EXPECT_EQ(textsOf(dialog).lookIn, c.lookIn) << lang;
        // The texts in the type column come from the file model, not from the dialog's widgets, so
        // they are checked separately.
        auto* files = qobject_cast<QFileSystemModel*>(dialog.findChild<QTreeView*>(u"treeView"_s)->model());
        ASSERT_NE(files, nullptr);
        const QModelIndex kvitton = files->index(QDir(folder.path()).filePath(u"Kvitton"_s));
        EXPECT_EQ(files->type(kvitton), c.folderType) << lang;
    }
}

// Qt sizes the date column for "10/29/81 02:02PM"; the system's dates ("2026-12-16 01:51"
// in Swedish, longer in C) were cut. Every file dialog shown, also a static function's,
// has room for them.
TEST(QtDialogs, TheDateColumnHoldsTheSystemsDates) {
    // Comes before any dialog is shown, as it is the showing that gets the column its room.
    FileDialogColumns::install();
    const ScratchFolder folder;
    folder.write(u"Rechnung.txt"_s, "42 Euro");
    QFileDialog dialog(nullptr, QString(), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QTreeView* view = dialog.findChild<QTreeView*>(u"treeView"_s);
    // The same moment in the system's short format, as the text the column has to hold.
    const QString shown = QLocale::system().toString(QFileInfo(folder.path(u"Rechnung.txt"_s)).lastModified(),
                                                     QLocale::ShortFormat);
    // Section 3 is the modification date, after name, size and type. Strictly wider, because the
    // cell also needs its margins.
    EXPECT_GT(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(shown)) << shown.toStdString();
    EXPECT_GE(view->header()->sectionSize(3), FileDialogColumns::dateWidth(dialog));
    dialog.close();

    // Stays 0 if no dialog is met, which cannot pass for a real column width.
    int dateWidth = 0;
    whenADialogOpens([&](QFileDialog& opened) {
        dateWidth = opened.findChild<QTreeView*>(u"treeView"_s)->header()->sectionSize(3);
        opened.reject();
    });
    QFileDialog::getOpenFileName(nullptr, QString(), folder.path(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
    // The first dialog is closed but not destroyed, so it can still serve to work out the expected
    // width.
    EXPECT_GE(dateWidth, FileDialogColumns::dateWidth(dialog));
}

TEST(QtDialogs, TheModelChooserOpensInTheModelsFolderAndTheAttachDialogWhereFilesAre) {
    // A stored path would decide the folder, as the next test shows, so it is cleared for a first
    // start.
    QSettings().remove(u"modelPath"_s);
    const QByteArray modelFromEnvironment = qgetenv("VELMORA_MODEL");
    qunsetenv("VELMORA_MODEL");
    QDir(ModelLocator::modelsFolder()).removeRecursively();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialog can only open in a folder that exists.
    QDir().mkpath(documents);

    // The first start: no models folder yet. It is made, and the dialog opens inside it
    // with no file name typed in.
    ModelFileButton button;
    QString openedIn;
    // A text no dialog would hold, so that the empty name expected below proves a dialog was
    // really seen.
    QString typedName = u"(no dialog)"_s;
    whenADialogOpens([&](QFileDialog& dialog) {
        openedIn = dialog.directory().absolutePath();
        typedName = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)->text();
        dialog.reject();
    });
    button.click();
    EXPECT_EQ(openedIn, ModelLocator::modelsFolder());
    EXPECT_EQ(typedName, QString());

    // The attach dialog does not follow it into the data folder: it opens in the documents.
    AttachmentDialog attaching;
    whenADialogOpens([&](QFileDialog& dialog) {
        openedIn = dialog.directory().absolutePath();
        dialog.reject();
    });
    // The rejected dialog yields no files. openedIn still held the models folder before this call,
    // so a dialog that was missed would fail the next check.
    EXPECT_TRUE(attaching.choose(nullptr).isEmpty());
    EXPECT_EQ(openedIn, documents);

    // Then where the user last attached from.
    const ScratchFolder elsewhere;
    elsewhere.write(u"Rechnung.txt"_s, "42 Euro");
    // A file is remembered, yet the next dialog is expected in the folder around it.
    attaching.remember({QUrl::fromLocalFile(elsewhere.path(u"Rechnung.txt"_s))});
    whenADialogOpens([&](QFileDialog& dialog) {
        openedIn = dialog.directory().absolutePath();
        dialog.reject();
    });
    attaching.choose(nullptr);
    EXPECT_EQ(openedIn, QDir(elsewhere.path()).absolutePath());

    // Puts the variable back for later tests in this process; one that was unset or empty stays
    // unset.
    if (!modelFromEnvironment.isEmpty())
        qputenv("VELMORA_MODEL", modelFromEnvironment);
}

TEST(QtDialogs, TheModelChooserStartsWhereTheCurrentModelLies) {
    const ScratchFolder models;
    models.write(u"klein.gguf"_s, "GGUF");
    QSettings().setValue(u"modelPath"_s, models.path(u"klein.gguf"_s));
    // The setting names the file klein.gguf, while the start folder is the one that holds it.
    EXPECT_EQ(ModelFileButton::startFolder(), QDir(models.path()).absolutePath());
    // A model whose folder is gone: the models folder.
    QSettings().setValue(u"modelPath"_s, models.path(u"gone/klein.gguf"_s));
    EXPECT_EQ(ModelFileButton::startFolder(), ModelLocator::modelsFolder());
    // Settings outlive the test, so the path to a scratch folder must not stay behind.
    QSettings().remove(u"modelPath"_s);
}
