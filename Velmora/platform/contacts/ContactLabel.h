#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// Labels of phone numbers, e-mail and postal addresses. Raw labels have the address book's
// form "_$!<Mobile>!$_"; anything else is a label the user typed.
namespace ContactLabel {
// The raw label that a vCard's TYPE parameters stand for, if any of them names one.
std::optional<QString> fromTypes(const QStringList& types);
// The label as shown to the user in the language; a typed label stays as typed.
QString localized(const QString& raw, QLocale::Language language);
}
