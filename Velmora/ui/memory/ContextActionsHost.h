#pragma once

#include "memory/ContextWindow.h"

#include <QObject>
#include <QPointer>
#include <functional>

class ContextActions;
class QDialog;
class QWidget;

// Shows the rename alert and the clear and delete confirmations of one ContextActions
// over a screen, for as long as the actions ask for them.
class ContextActionsHost : public QObject {
    Q_OBJECT
public:
    ContextActionsHost(ContextActions& actions, QWidget* screen);

    // Deleted notes leave the archive's exchanges, where the model still finds their words.
    static QString archiveKeepsWords();

private:
    void showRenameAlert();
    void showClearConfirmation();
    void showDeleteConfirmation();
    void forgetWhenFinished(QDialog* dialog);
    // A question with one destructive button; every other way out only closes it.
    QDialog* confirmation(const QString& title, const QString& confirm, const QString& message,
                          std::function<void()> onConfirm, std::function<void()> onClose);

    ContextActions& m_actions;
    QWidget* m_screen;
    QPointer<QDialog> m_rename;
    QPointer<QDialog> m_clear;
    QPointer<QDialog> m_delete;
};
