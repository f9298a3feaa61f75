/*
 * Pins the arithmetic of Calc::evaluate, whose outcome holds either a double or an error code.
 * Tables of expressions run through two helpers, one for values and one for errors, and later
 * tests cover overflow, deep nesting and the German error texts.
 */
#include "tools/personal/Calc.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Case {
    const char* expression;
    double value;
};

// A failed ASSERT leaves this helper at once, so the rest of that table is not run. The message
// after it is built on failure alone, when the outcome does hold an error.
void expectValues(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const Calc::Outcome outcome = Calc::evaluate(QString::fromUtf8(c.expression));
        ASSERT_TRUE(std::holds_alternative<double>(outcome)) << "error " << int(std::get<Calc::Error>(outcome));
        EXPECT_DOUBLE_EQ(std::get<double>(outcome), c.value);
    }
}

void expectError(Calc::Error error, std::initializer_list<const char*> expressions) {
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        const Calc::Outcome outcome = Calc::evaluate(QString::fromUtf8(expression));
        ASSERT_TRUE(std::holds_alternative<Calc::Error>(outcome)) << "value " << std::get<double>(outcome);
        EXPECT_EQ(std::get<Calc::Error>(outcome), error);
    }
}

}

TEST(Calc, OperatorsBindByPrecedenceAndAssociateAsWritten) {
    expectValues({
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-4-3", 3},        // left to right
        {"64/4/2", 8},
        {"2^3^2", 512},       // right to left
        {"2*3^2", 18},
        {"(12+8)/4", 5},
        {"((1+2)*(3+4))", 21},
    });
}

// The sign belongs to the number before the power is taken: -2^2 is (-2)^2 = 4, not -4.
TEST(Calc, SignsBindTighterThanPowers) {
    expectValues({
        {"-2^2", 4},
        {"2^-1", 0.5},
        {"--3", 3},
        {"+5", 5},
        {"-(2+3)", -5},
        {"3--2", 5},
        {"2*-3", -6},
    });
}

TEST(Calc, NumbersTakeCommaOrPointAndOptionalPercent) {
    expectValues({
        {"349.90*0.19", 66.481},
        {"1,5*2", 3},
        {"5.+.5", 5.5},
        {"1.000", 1},        // no thousands separators: a decimal point
        {"200*10%", 20},
        {"50%", 0.5},
        {"12 × 3", 36},
        {"7÷2", 3.5},
        {"3 4", 34},         // spaces go before anything is read
        {"0.1+0.2", 0.1 + 0.2},
    });
}

TEST(Calc, DivisionByExactlyZeroIsItsOwnError) {
    // 3/-0 belongs here because negative zero compares equal to zero, and 0/0 must not slip
    // through as NaN.
    expectError(Calc::Error::divZero, {"1/0", "0/0", "5/(2-2)", "1/0.0", "3/-0"});
    expectValues({{"0/5", 0}, {"1/0.001", 1000}});
}

TEST(Calc, MalformedExpressionsAreSyntaxErrors) {
    expectError(Calc::Error::syntax, {
        "", "2(3)", "(1+2", "1+", "2)", "drei", "1e3", "1.2.3", ".", "(10)%", "10%%", "%5",
        "1.000,50+1", // becomes 1.000.50
        "2\t+3", "2\n+3", "½", "²", "٣+1", "2**3", "2^", "()",
    });
}

TEST(Calc, ResultsThatAreNotFiniteAreSyntaxErrors) {
    // 0^-1 is infinite without any division sign, so it counts as a syntax error. The last
    // expression overflows to infinity minus infinity, which is NaN.
    expectError(Calc::Error::syntax, {"0^-1", "(-8)^0.5", "10^400", "(10^200)*(10^200)-(10^200)*(10^200)"});
}

TEST(Calc, VeryLargeNumbersStayExactAsDoublesAllow) {
    expectValues({
        {"999999999999999", 999999999999999},
        {"10^15", 1e15},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    });
    // A 1 with 400 zeros is beyond the range of a double. As a result it is refused, but as a
    // divisor it gives 1/infinity = 0, so finiteness has to be judged on the final result, not on
    // each number read.
    const QString tooLarge = u"1"_s + QString(400, u'0');
    expectError(Calc::Error::syntax, {qPrintable(tooLarge)});
    expectValues({{qPrintable(u"1/"_s + tooLarge), 0}});
}

TEST(Calc, DeepNestingIsRefusedInsteadOfExhaustingTheStack) {
    const QString deep = QString(100000, u'(') + u"1"_s + QString(100000, u')');
    // A run of signs nests as deeply as brackets do, so it needs the same bound. 50 levels must
    // still work.
    const QString signs = QString(100000, u'-') + u"1"_s;
    EXPECT_EQ(Calc::evaluate(deep), Calc::Outcome(Calc::Error::syntax));
    EXPECT_EQ(Calc::evaluate(signs), Calc::Outcome(Calc::Error::syntax));
    EXPECT_EQ(Calc::evaluate(QString(50, u'(') + u"1"_s + QString(50, u')')), Calc::Outcome(1.0));
}

TEST(Calc, ErrorsDescribeThemselvesInGerman) {
    EXPECT_EQ(Calc::description(Calc::Error::syntax), u"Ungültiger Ausdruck"_s);
    EXPECT_EQ(Calc::description(Calc::Error::divZero), u"Division durch null"_s);
}
