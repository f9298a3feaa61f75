#include "app/QtTranslations.h"
#include "platform/lm/ModelLocator.h"
#include "support/ScratchFolder.h"
#include "ui/chat/AttachmentDialog.h"
#include "ui/settings/ModelFileButton.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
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
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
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

DialogTexts textsOf(QFileDialog& dialog) {
    const QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>(u"buttonBox"_s);
    return {dialog.findChild<QLabel*>(u"lookInLabel"_s)->text(), dialog.findChild<QLabel*>(u"fileNameLabel"_s)->text(),
            buttons ? buttons->button(QDialogButtonBox::Cancel)->text() : QString()};
}

}

TEST(QtDialogs, SpeakTheInterfaceLanguage) {
    const std::pair<Lang, QString> fileNameLabels[] = {
        {Lang::de, u"Datei&name:"_s},
        {Lang::sv, u"Fil&namn:"_s},
        {Lang::en, u"File &name:"_s},
    };
    for (const auto& [lang, label] : fileNameLabels) {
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

TEST(QtDialogs, TheModelChooserOpensInTheModelsFolderAndTheAttachDialogWhereFilesAre) {
    QSettings().remove(u"modelPath"_s);
    const QByteArray modelFromEnvironment = qgetenv("VELMORA_MODEL");
    qunsetenv("VELMORA_MODEL");
    QDir(ModelLocator::modelsFolder()).removeRecursively();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);

    // The first start: no models folder yet. It is made, and the dialog opens inside it
    // with no file name typed in.
    ModelFileButton button;
    QString openedIn;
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
    EXPECT_TRUE(attaching.choose(nullptr).isEmpty());
    EXPECT_EQ(openedIn, documents);

    // Then where the user last attached from.
    const ScratchFolder elsewhere;
    elsewhere.write(u"Rechnung.txt"_s, "42 Euro");
    attaching.remember({QUrl::fromLocalFile(elsewhere.path(u"Rechnung.txt"_s))});
    whenADialogOpens([&](QFileDialog& dialog) {
        openedIn = dialog.directory().absolutePath();
        dialog.reject();
    });
    attaching.choose(nullptr);
    EXPECT_EQ(openedIn, QDir(elsewhere.path()).absolutePath());

    if (!modelFromEnvironment.isEmpty())
        qputenv("VELMORA_MODEL", modelFromEnvironment);
}

TEST(QtDialogs, TheModelChooserStartsWhereTheCurrentModelLies) {
    const ScratchFolder models;
    models.write(u"klein.gguf"_s, "GGUF");
    QSettings().setValue(u"modelPath"_s, models.path(u"klein.gguf"_s));
    EXPECT_EQ(ModelFileButton::startFolder(), QDir(models.path()).absolutePath());
    // A model whose folder is gone: the models folder.
    QSettings().setValue(u"modelPath"_s, models.path(u"gone/klein.gguf"_s));
    EXPECT_EQ(ModelFileButton::startFolder(), ModelLocator::modelsFolder());
    QSettings().remove(u"modelPath"_s);
}
