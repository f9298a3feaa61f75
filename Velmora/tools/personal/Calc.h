#pragma once

#include <QString>
#include <QStringList>
#include <variant>

// Evaluates one arithmetic expression as the model writes it: + - * / ^, parentheses,
// unary signs, a percent sign after a number, decimal comma or point, × and ÷.
class Calc {
public:
    enum class Error { syntax, divZero };
    // The German description the model and the user read.
    static QString description(Error error);

    using Outcome = std::variant<double, Error>;
    // The value of the whole expression; a malformed expression, leftover characters or a
    // result that is infinite or not a number give `syntax`.
    static Outcome evaluate(const QString& expression);

private:
    struct Failure {
        Error error;
    };

    explicit Calc(const QString& expression);

    double expr();
    double term();
    double power();
    double unary();
    double number();
    double nested(double (Calc::*rule)());

    bool atEnd() const;
    bool take(QStringView character);
    bool atNumberCharacter() const;

    QStringList m_chars; // grapheme clusters of the normalised expression
    qsizetype m_pos = 0;
    int m_depth = 0;
};
