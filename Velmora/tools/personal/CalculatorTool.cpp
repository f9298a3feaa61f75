/*
 * Offers the calculator to the model as a tool. `parameters` announces the one argument
 * "ausdruck", and `call` reads it under the same key, so the two must change together. `call` has
 * `Calc` evaluate it, then logs and returns either the equation or an error text.
 */
#include "tools/personal/CalculatorTool.h"

#include "engine/ResearchLog.h"
#include "platform/lm/ToolSchema.h"
#include "tools/personal/Calc.h"

#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A whole number below 10^15 in plain digits, anything else in six significant digits.
QString formatted(double value) {
    // The bound also keeps the cast within `qint64`. 1e15 itself goes on to the general format, as
    // does 1234567.5, which becomes "1.23457e+06".
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // to_chars ignores the process locale, unlike printf.
    char digits[32];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::general, 6).ptr;
    // `to_chars` writes no terminating zero, so the length comes from its end pointer.
    return QString::fromLatin1(digits, end - digits);
}

}

// The log must not be null, since `call` uses it unchecked.
CalculatorTool::CalculatorTool(std::shared_ptr<ResearchLog> log) : m_log(std::move(log)) {}

QString CalculatorTool::name() const {
    return u"rechner"_s;
}

QString CalculatorTool::description() const {
    return u"Berechnet einen mathematischen Ausdruck exakt. Immer verwenden, wenn gerechnet werden muss. "
           u"Erlaubt: + - * / ^ und Klammern, z. B. 349.90*0.19 oder (12+8)/4."_s;
}

QJsonObject CalculatorTool::parameters() const {
    return ToolSchema::strings(
        {{u"ausdruck"_s, u"Der Ausdruck mit Zahlen und Operatoren, z. B. 349.90*0.19. Keine Wörter."_s}});
}

QCoro::Task<QString> CalculatorTool::call(QJsonObject arguments) {
    // The model's own spelling goes into the log and the answer, not the normalised one.
    const QString expression = arguments.value(u"ausdruck"_s).toString();
    // A missing or non-text argument arrives here as an empty expression.
    const Calc::Outcome outcome = Calc::evaluate(expression);
    if (const double* value = std::get_if<double>(&outcome)) {
        const QString equation = expression + u" = "_s + formatted(*value);
        m_log->add(u"Rechner: "_s + equation);
        co_return equation;
    }
    m_log->add(u"Rechner-Fehler: "_s + expression);
    co_return u"Fehler: "_s + Calc::description(std::get<Calc::Error>(outcome)) +
        u". Bitte den Ausdruck nur mit Zahlen und + - * / ^ ( ) schreiben."_s;
}
