/*
 * Checks the calculator as the chat's model meets it: a JSON argument goes in, a German sentence
 * comes out, and a line is written to the shared research log. Calc's errors turn into answers
 * instead of exceptions, so the model can try again.
 */
#include "tools/personal/CalculatorTool.h"

#include "engine/ChatTools.h"
#include "engine/ResearchLog.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both texts are Calc's own description between a fixed prefix and a fixed hint, so changing
// Calc::description breaks these tests as well.
const QString syntaxError = u"Fehler: Ungültiger Ausdruck. Bitte den Ausdruck nur mit Zahlen und + - * / ^ ( ) schreiben."_s;
const QString divZeroError = u"Fehler: Division durch null. Bitte den Ausdruck nur mit Zahlen und + - * / ^ ( ) schreiben."_s;

class CalculatorToolTest : public ::testing::Test {
protected:
    QString ask(const QString& expression) {
        return TestTasks::wait(tool.call(QJsonObject{{u"ausdruck"_s, expression}}));
    }

    // The log must be declared before the tool: members are initialised in order of declaration,
    // and the tool takes this pointer.
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
    CalculatorTool tool{log};
};

struct Answered {
    const char* expression;
    const char* answer;
};

}

// Results show six significant digits, so 123456.789 becomes 123457, while whole numbers below
// 10^15 keep all their digits. 10^15 itself switches to 1e+15, and negative zero is shown as 0.
// The expression is repeated as typed, with its comma, spaces and × sign.
TEST_F(CalculatorToolTest, AnswersRepeatTheExpressionAsGivenWithTheFormattedResult) {
    const Answered cases[] = {
        {"349.90*0.19", "349.90*0.19 = 66.481"},
        {"(12+8)/4", "(12+8)/4 = 5"},
        {"12 × 3", "12 × 3 = 36"},
        {"7÷2", "7÷2 = 3.5"},
        {"1,5*2", "1,5*2 = 3"},
        {"3 4", "3 4 = 34"},
        {"0.1+0.2", "0.1+0.2 = 0.3"},
        {"1/3", "1/3 = 0.333333"},
        {"-0", "-0 = 0"},
        {"0*-1", "0*-1 = 0"},
        {"999999999999999", "999999999999999 = 999999999999999"},
        {"-999999999999999", "-999999999999999 = -999999999999999"},
        {"10^15", "10^15 = 1e+15"},
        {"2^0.5", "2^0.5 = 1.41421"},
        {"1/3000000", "1/3000000 = 3.33333e-07"},
        {"123456.789", "123456.789 = 123457"},
    };
    for (const Answered& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(ask(QString::fromUtf8(c.expression)), QString::fromUtf8(c.answer));
    }
}

TEST_F(CalculatorToolTest, FailuresBecomeAnswersTheModelCanCorrect) {
    for (const char* expression : {"1/0", "0/0"}) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(ask(QString::fromUtf8(expression)), divZeroError);
    }
    // 0^-1 gets the syntax answer, not the one for division by zero, because Calc reports it that
    // way.
    for (const char* expression : {"1.000,50+1", "0^-1", "", "drei", "2\t+3", "(10)%"}) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(ask(QString::fromUtf8(expression)), syntaxError);
    }
}

TEST_F(CalculatorToolTest, EveryUseWritesOneLineToTheChatsLog) {
    ask(u"12 × 3"_s);
    ask(u"1/0"_s);
    ask(u"(1+2"_s);

    // The log keeps the order of the calls. A failure is logged with its expression but without
    // the reason, which stands in the answer alone.
    EXPECT_EQ(log->entries(), (QStringList{u"Rechner: 12 × 3 = 36"_s, u"Rechner-Fehler: 1/0"_s, u"Rechner-Fehler: (1+2"_s}));
}

// A missing argument is treated like an empty expression, so the log line ends right after the
// colon and its space.
TEST_F(CalculatorToolTest, AMissingExpressionIsAnsweredNotThrown) {
    EXPECT_EQ(TestTasks::wait(tool.call(QJsonObject{})), syntaxError);
    EXPECT_EQ(log->entries(), QStringList{u"Rechner-Fehler: "_s});
}

TEST_F(CalculatorToolTest, OffersOneRequiredStringArgumentWithItsGuide) {
    EXPECT_EQ(tool.name(), u"rechner"_s);
    EXPECT_EQ(tool.description(), u"Berechnet einen mathematischen Ausdruck exakt. Immer verwenden, wenn gerechnet "
                                  u"werden muss. Erlaubt: + - * / ^ und Klammern, z. B. 349.90*0.19 oder (12+8)/4."_s);
    const QJsonObject parameters = tool.parameters();
    // The argument name is part of the contract with the model: the tool reads the same key that
    // it lists here.
    EXPECT_EQ(parameters.value(u"required"_s).toArray(), QJsonArray{u"ausdruck"_s});
    EXPECT_EQ(parameters.value(u"properties"_s).toObject().value(u"ausdruck"_s).toObject(),
              (QJsonObject{{u"type"_s, u"string"_s},
                           {u"description"_s, u"Der Ausdruck mit Zahlen und Operatoren, z. B. 349.90*0.19. Keine Wörter."_s}}));
}

TEST_F(CalculatorToolTest, TheChatOffersItAsRechnerWritingIntoItsLog) {
    const std::shared_ptr<Tool> made = ChatTools::make(ChatTool::calculator, log);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), u"rechner"_s);

    // The tool made here gets the fixture's log, so its line must show up there, not in a log of
    // its own.
    TestTasks::wait(made->call(QJsonObject{{u"ausdruck"_s, u"2+2"_s}}));

    EXPECT_EQ(log->entries(), QStringList{u"Rechner: 2+2 = 4"_s});
}
