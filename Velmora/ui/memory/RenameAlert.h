#pragma once

#include <QDialog>

class ContextActions;
class QLineEdit;

// Asks for a window's new name; open while the actions have a rename target.
class RenameAlert : public QDialog {
    Q_OBJECT
public:
    RenameAlert(ContextActions& actions, QWidget* parent);

    QLineEdit* field() const { return m_field; }

private:
    ContextActions& m_actions;
    QLineEdit* m_field;
};
