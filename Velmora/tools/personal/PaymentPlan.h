#pragma once

#include "engine/Lang.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Answers "how much is left?" about a pasted list of paid instalments: what was paid, what
// is open, how many instalments remain and, for dated payments, the month of the last one.
// Sentences follow the UI language; numbers and months the locale of the message's language.
namespace PaymentPlan {

struct Payment {
    double amount = 0;         // above 0
    std::optional<QDate> date; // none when the line has no readable date

    bool operator==(const Payment&) const = default;
};

// The lower-case month names that make a line with an amount a payment line.
const QStringList& months();

// The finished Markdown answer, or none when the message is no instalment question.
std::optional<QString> answer(const QString& message, Lang lang);

// Lines that begin with an amount and carry a date or a month name, in line order.
std::vector<Payment> payments(const QString& message);
// The largest number outside the payment lines that exceeds every payment.
std::optional<double> total(const QString& message, const std::vector<Payment>& payments);
// The first day.month.year in the line; a day beyond its month rolls into the next one.
std::optional<QDate> date(const QString& line);
// "1.250,50", "1 250", "1,250.50", "12,5", "1.25" and the like.
std::optional<double> number(const QString& written);
// "SEK", "kr", "€", "$" or empty.
QString currency(const QString& message);
bool isQuestion(const QString& message);

}
