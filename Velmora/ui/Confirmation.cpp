/*
 * Asks through a window-modal box that opens without blocking: the caller gets the box back while
 * the question is still open, and the answer arrives later through the two callbacks. `onConfirm`
 * runs for the destructive button alone, `onClose` whenever the box finishes, whichever way it was
 * answered.
 */
#include "ui/Confirmation.h"

#include "engine/Lang.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace Confirmation {

QMessageBox* ask(QWidget* parent, const QString& title, const QString& confirm, const QString& message,
                 std::function<void()> onConfirm, std::function<void()> onClose) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("confirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    // Names in the message are the user's text, never markup.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // The box deletes itself once closed, so a caller must not use the returned pointer after
    // that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* confirmButton = box->addButton(confirm, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(
        Lang::t(QStringLiteral("Abbrechen"), QStringLiteral("Cancel"), QStringLiteral("Avbryt")), QMessageBox::RejectRole);
    // Return must not destroy anything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Cancel is reported here too, also when Escape chose it, hence the comparison.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [confirmButton, onConfirm](QAbstractButton* clicked) {
        if (clicked == confirmButton)
            onConfirm();
    });
    QObject::connect(box, &QDialog::finished, box, [onClose] { onClose(); });
    box->open();
    return box;
}

}
