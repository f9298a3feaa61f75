/*
 * Evaluates an arithmetic expression by recursive descent over grapheme clusters. `evaluate`
 * builds a parser for one expression and starts at `expr`, which calls down through `term`,
 * `power` and `unary` to `number`, so that the deeper rule binds tighter. The rules share the
 * position `m_pos`, which `take` and `number` move forward. An error in a rule leaves as a thrown
 * `Failure`, which `evaluate` turns into its result.
 */
#include "tools/personal/Calc.h"

#include "platform/text/GraphemeBoundaries.h"
#include "tools/personal/PlainDecimal.h"

#include <cmath>
#include <unicode/uchar.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each parenthesis, sign and exponent recurses once; a bound keeps a hostile expression
// from exhausting the stack.
constexpr int maxDepth = 200;

QString normalised(QString text) {
    text.replace(u","_s, u"."_s);
    text.replace(u"×"_s, u"*"_s);
    // Spaces go before parsing, so "1 000" is read as 1000.
    text.replace(u"÷"_s, u"/"_s);
    text.remove(u' ');
    return text;
}

// Digits of any script, fractions, superscripts: whatever Unicode gives a numeric value.
bool isNumeric(const QString& cluster) {
    const char32_t first = cluster.at(0).isHighSurrogate() && cluster.size() > 1
                               ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                               : cluster.at(0).unicode();
    return u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}

QString Calc::description(Error error) {
    switch (error) {
    case Error::syntax:
        return u"Ungültiger Ausdruck"_s;
    case Error::divZero:
        return u"Division durch null"_s;
    }
    return {};
}

Calc::Outcome Calc::evaluate(const QString& expression) {
    Calc calc(expression);
    try {
        const double value = calc.expr();
        // `expr` stops at the first character it cannot use: "2+3)" leaves ")" and is refused.
        if (!calc.atEnd() || !std::isfinite(value))
            return Error::syntax;
        return value;
    } catch (const Failure& failure) {
        return failure.error;
    }
}

Calc::Calc(const QString& expression) : m_chars(GraphemeBoundaries::clusters(normalised(expression))) {}

double Calc::expr() {
    double value = term();
    while (true) {
        if (take(u"+"))
            value += term();
        else if (take(u"-"))
            value -= term();
        else
            return value;
    }
}

double Calc::term() {
    double value = power();
    while (true) {
        if (take(u"*")) {
            value *= power();
        } else if (take(u"/")) {
            const double divisor = power();
            // Checked before dividing, as the infinity would otherwise be reported as `syntax`.
            if (divisor == 0)
                throw Failure{Error::divZero};
            value /= divisor;
        } else {
            return value;
        }
    }
}

double Calc::power() {
    const double base = unary();
    if (!take(u"^"))
        return base;
    // Recursing into `power` groups from the right: 2^3^2 is 2^9 = 512.
    return std::pow(base, nested(&Calc::power));
}

double Calc::unary() {
    if (take(u"-"))
        return -nested(&Calc::unary);
    if (take(u"+"))
        return nested(&Calc::unary);
    if (take(u"(")) {
        const double inner = nested(&Calc::expr);
        if (!take(u")"))
            throw Failure{Error::syntax};
        return inner;
    }
    const double value = number();
    // Only a number takes a percent sign: "50%" is 0.5, while "(50)%" leaves the sign over.
    return take(u"%") ? value / 100 : value;
}

double Calc::number() {
    QString run;
    // The whole run is judged at once, so "1.2.3" is never split into two numbers.
    while (atNumberCharacter())
        run += m_chars.at(m_pos++);
    const std::optional<double> value = PlainDecimal::read(run);
    if (!value)
        throw Failure{Error::syntax};
    return *value;
}

double Calc::nested(double (Calc::*rule)()) {
    if (++m_depth > maxDepth)
        throw Failure{Error::syntax};
    const double value = (this->*rule)();
    // Counts open levels, not all brackets: "(1)+(2)" never gets past 1. A throw skips this, but
    // the parser is then discarded.
    --m_depth;
    return value;
}

bool Calc::atEnd() const {
    return m_pos == m_chars.size();
}

bool Calc::take(QStringView character) {
    if (atEnd() || m_chars.at(m_pos) != character)
        return false;
    ++m_pos;
    return true;
}

bool Calc::atNumberCharacter() const {
    return !atEnd() && (m_chars.at(m_pos) == u"." || isNumeric(m_chars.at(m_pos)));
}
