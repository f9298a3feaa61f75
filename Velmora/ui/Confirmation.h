#pragma once

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// A question before something is destroyed: one destructive button, and a Cancel that
// Return, Escape and closing the window also choose. Texts are shown as plain text.
namespace Confirmation {
QMessageBox* ask(QWidget* parent, const QString& title, const QString& confirm, const QString& message,
                 std::function<void()> onConfirm, std::function<void()> onClose = [] {});
}
