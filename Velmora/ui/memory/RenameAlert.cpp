/*
 * Shows a small dialog whose single field and the rename text kept in ContextActions follow each
 * other. Typing goes to the actions, and a change made there comes back into the field. Save calls
 * saveRename and then accepts. However the dialog ends, its finished signal clears the rename
 * target.
 */
#include "ui/memory/RenameAlert.h"

#include "engine/Lang.h"
#include "ui/memory/ContextActions.h"
#include "ui/memory/MemoryLook.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameAlert::RenameAlert(ContextActions& actions, QWidget* parent)
    : QDialog(parent), m_actions(actions), m_field(new QLineEdit(actions.renameText(), this)) {
    setObjectName(QStringLiteral("renameAlert"));
    const QString title = Lang::t(QStringLiteral("Kontext umbenennen"), QStringLiteral("Rename context"),
                                  QStringLiteral("Byt namn på kontext"));
    setWindowTitle(title);
    QLabel* heading = MemoryLook::label(title, this);
    MemoryLook::headline(heading);
    m_field->setPlaceholderText(Lang::t(QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("Namn")));
    // textEdited fires for typing only, so the setText below does not send its text back to the
    // actions.
    connect(m_field, &QLineEdit::textEdited, &actions, &ContextActions::setRenameText);
    // The comparison matters: setText moves the cursor to the end, which would disturb typing in
    // the middle of a name.
    connect(&actions, &ContextActions::renameTextChanged, this, [this] {
        if (m_field->text() != m_actions.renameText())
            m_field->setText(m_actions.renameText());
    });

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Lang::t(QStringLiteral("Abbrechen"), QStringLiteral("Cancel"), QStringLiteral("Avbryt")),
                       QDialogButtonBox::RejectRole);
    QPushButton* save = buttons->addButton(
        Lang::t(QStringLiteral("Speichern"), QStringLiteral("Save"), QStringLiteral("Spara")),
        QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    // The save comes first because accept emits finished, and that clears the rename target.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_actions.saveRename();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Cancel, Escape and closing the window all end the rename without a change.
    connect(this, &QDialog::finished, &actions, [&actions] { actions.setRenameTarget(std::nullopt); });

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addWidget(m_field);
    column->addWidget(buttons);
}
