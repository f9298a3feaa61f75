/*
 * Checks the answer to a question about an instalment plan, from the complete text down to the
 * parts it rests on. A message must hold at least three payment lines, a total and a question; the
 * payments are read first, because the total is then sought among the remaining numbers. From both
 * follow the open sum, the number of instalments left and, if the payments are dated, the month of
 * the last one. The later tests pin the readers for numbers, dates, currency and questions one by
 * one, and the last ones keep pasted texts from being answered.
 */
#include "tools/personal/PaymentPlan.h"

#include "support/FixtureServer.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using PaymentPlan::Payment;

namespace PaymentPlan {
// Shows a missing date in words, so that a failed comparison of payment lists tells an undated
// line from a dated one. GoogleTest finds it through the namespace of Payment.
void PrintTo(const Payment& payment, std::ostream* out) {
    *out << "Payment(" << payment.amount << ", "
         << (payment.date ? payment.date->toString(Qt::ISODate).toStdString() : std::string("no date")) << ")";
}
}

namespace {

// Three dated payments of 200, together 600, and a closing question. Only the total varies, so a
// test using this text can trace its result to that one number.
QString television(const QString& total) {
    return u"Ratenplan Fernseher, Gesamtpreis "_s + total + u"\n"
           u"200 € am 15.01.2025\n"
           u"200 € am 15.02.2025\n"
           u"200 € am 15.03.2025\n"
           u"Wie lange muss ich noch zahlen?"_s;
}

// Goes through the same two steps in the same order: payments first, as the total depends on them.
std::optional<double> totalOf(const QString& message) {
    return PaymentPlan::total(message, PaymentPlan::payments(message));
}

}

TEST(PaymentPlanAnswer, TellsPaidOpenAndTheMonthOfTheLastInstalment) {
    UiLanguage german(Lang::de);

    // 1200 − 600 leaves 600, exactly three times 200. The last payment was in March, so the next
    // ones fall in April, May and June.
    EXPECT_EQ(PaymentPlan::answer(television(u"1.200 €"_s), Lang::de),
              u"Gezahlt: **600 €** in 3 Raten. Offen: **600 €** von 1.200 €.\n\n"
              u"Bei 200 € im Monat sind es noch **3 Raten**. Zahlst du ab April 2025 jeden Monat, ist die letzte "
              u"Rate im **Juni 2025** fällig."_s);
    // 550 is not a multiple of 200: two full instalments leave 150, which makes a third, smaller
    // one. The final month is therefore the same as above, and the split is spelled out.
    EXPECT_EQ(PaymentPlan::answer(television(u"1.150 €"_s), Lang::de),
              u"Gezahlt: **600 €** in 3 Raten. Offen: **550 €** von 1.150 €.\n\n"
              u"Bei 200 € im Monat sind es noch **3 Raten** (2 × 200 € und zuletzt 150 €). Zahlst du ab April 2025 "
              u"jeden Monat, ist die letzte Rate im **Juni 2025** fällig."_s);
}

TEST(PaymentPlanAnswer, SentencesFollowTheUiAndNumbersTheMessagesLanguage) {
    {
        // The words come from the German interface, but "1,200" and "June" from the message
        // language passed as the second argument.
        UiLanguage german(Lang::de);
        EXPECT_EQ(PaymentPlan::answer(television(u"1.200 €"_s), Lang::en),
                  u"Gezahlt: **600 €** in 3 Raten. Offen: **600 €** von 1,200 €.\n\n"
                  u"Bei 200 € im Monat sind es noch **3 Raten**. Zahlst du ab April 2025 jeden Monat, ist die letzte "
                  u"Rate im **June 2025** fällig."_s);
    }
    UiLanguage swedish(Lang::sv);
    // Spaces group the thousands here and the years have two digits. 10000 − 3750 leaves 6250, or
    // five times 1250, so the run from April ends in August.
    const QString message = u"Soffa totalt 10 000 kr\n"
                            u"1 250 kr 28.01.25\n"
                            u"1 250 kr 28.02.25\n"
                            u"1 250 kr 28.03.25\n"
                            u"Hur mycket är kvar?"_s;
    EXPECT_EQ(PaymentPlan::answer(message, Lang::sv),
              u"Betalt: **3\u00A0750 kr** i 3 avbetalningar. Kvar: **6\u00A0250 kr** av 10\u00A0000 kr.\n\n"
              u"Med 1\u00A0250 kr i månaden återstår **5 avbetalningar**. Betalar du varje månad från april 2025 är "
              u"sista avbetalningen i **augusti 2025**."_s);
}

TEST(PaymentPlanAnswer, OneInstalmentLeftInEnglish) {
    UiLanguage english(Lang::en);
    // Dates written as "January 31, 2025" make a line a payment but are not read as dates. The
    // dollar sign stands only beside the price and is still used for each amount. 1150 − 900
    // leaves 250, less than one instalment of 300.
    const QString message = u"Bike, price $1,150\n"
                            u"- 300 on January 31, 2025\n"
                            u"- 300 on February 28, 2025\n"
                            u"- 300 on March 31, 2025\n"
                            u"How much is left?"_s;

    // Undated payments (month names only) give no month sentence.
    EXPECT_EQ(PaymentPlan::answer(message, Lang::en),
              u"Paid: **900 $** in 3 payments. Remaining: **250 $** of 1,150 $.\n\n"
              u"One more payment of 250 $ is left."_s);
}

TEST(PaymentPlanAnswer, OverpaidAndPaidOffPlans) {
    UiLanguage german(Lang::de);
    // The total has to exceed each single payment, not their sum. 500 is above 200 and is
    // accepted, which makes an overpaid plan with −100 open possible.
    const QString overpaid = u"Gesamt 500 €\n200 € 01.01.2025\n200 € 01.02.2025\n200 € 01.03.2025\nWas ist offen?"_s;
    EXPECT_EQ(PaymentPlan::answer(overpaid, Lang::de),
              u"Gezahlt: **600 €** in 3 Raten. Offen: **-100 €** von 500 €.\n\n"
              u"Du bist fertig mit dem Bezahlen. Du hast 100 € zu viel gezahlt."_s);

    // 100 + 100 + 100.09 adds up to a hair above 300.09: paid off, and the rest is shown as 0.
    const QString exact = u"Gesamt 300,09 €\n100 € 01.01.2025\n100 € 01.02.2025\n100,09 € 01.03.2025\nRest?"_s;
    EXPECT_EQ(PaymentPlan::answer(exact, Lang::de),
              u"Gezahlt: **300,09 €** in 3 Raten. Offen: **0 €** von 300,09 €.\n\nDu bist fertig mit dem Bezahlen."_s);
}

TEST(PaymentPlanAnswer, TheRateIsTheMostFrequentAmountAndTheLargerOnATie) {
    UiLanguage german(Lang::de);
    // 100 and 150 occur twice each, so the larger is the rate. 1000 − 500 leaves 500, which is
    // three times 150 and a rest of 50. No currency is written, and so none appears in the answer.
    const QString message = u"Gesamt 1000\n100 Januar\n150 Februar\n100 März\n150 April\nWas bleibt offen?"_s;

    EXPECT_EQ(PaymentPlan::answer(message, Lang::de),
              u"Gezahlt: **500** in 4 Raten. Offen: **500** von 1.000.\n\n"
              u"Bei 150 im Monat sind es noch **4 Raten** (3 × 150 und zuletzt 50)."_s);
}

TEST(PaymentPlanAnswer, NoneWhenTheMessageIsNoInstalmentQuestion) {
    UiLanguage german(Lang::de);
    const QString twoPayments = u"Gesamtpreis 1.200 €\n200 € am 15.01.2025\n200 € am 15.02.2025\nWie lange noch?"_s;
    const QString listOnly = u"Gesamtpreis 1.200 €\n200 € am 15.01.2025\n200 € am 15.02.2025\n200 € am 15.03.2025"_s;
    // Has everything but the question, so adding "Danke" shows that just any closing line does not
    // help.
    const struct {
        const char* why;
        QString message;
    } cases[] = {
        {"two payments", twoPayments},
        {"no question", listOnly},
        {"thanks only", listOnly + u"\nDanke"_s},
        {"total taken for a year", television(u"2000 €"_s)},
        {"total not above the payments", television(u"150 €"_s)},
        {"empty", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PaymentPlan::answer(c.message, Lang::de), std::nullopt);
    }
}

// A pasted contract over 300 characters with its list: the question on the last line asks,
// with or without a blank line before it; the same list with a statement there asks nothing.
TEST(PaymentPlanAnswer, ALongPastedListReachesThePlanThroughItsLastLine) {
    UiLanguage german(Lang::de);
    const QString contract =
        u"Ratenvertrag Fernseher, Elektro Berger, Kundennummer 48213. Der Gesamtpreis beträgt 1.200 € und wird in "
        "monatlichen Raten per Dauerauftrag vom Girokonto bezahlt. Sondertilgungen sind jederzeit ohne Gebühr möglich, "
        "bei Zahlungsverzug wird eine Mahngebühr erhoben, und die Ware bleibt bis zur letzten Rate Eigentum des "
        "Händlers.\n200 € am 15.01.2025\n200 € am 15.02.2025\n200 € am 15.03.2025\n"_s;
    // The contract already ends in a line break, so the ending that starts with one produces the
    // blank line. Questions in English and Swedish count too, although the language passed is
    // German.
    for (const QString& ending : {u"Wie lange muss ich noch zahlen?"_s, u"\nWie viel muss ich noch zahlen?"_s,
                                  u"How much is left to pay?"_s, u"Hur mycket är kvar att betala?"_s})
        EXPECT_TRUE(PaymentPlan::answer(contract + ending, Lang::de).has_value()) << ending.toStdString();
    EXPECT_EQ(PaymentPlan::answer(contract + u"Die Raten werden am 15. fällig."_s, Lang::de), std::nullopt);
}

TEST(PaymentPlanAnswer, AnAbsurdTotalGivesNoAnswerInsteadOfOverflowing) {
    // 300 nines still fit into a double, but divided by a rate of 0.01 they give about 1e302
    // instalments, far more than an integer can hold. The plan must give up before it turns that
    // into a count.
    const QString message = u"Gesamt "_s + QString(300, u'9') +
                            u"\n0,01 am 1.1.2025\n0,01 am 1.2.2025\n0,01 am 1.3.2025\nWie lange noch?"_s;
    EXPECT_EQ(PaymentPlan::answer(message, Lang::de), std::nullopt);
}

TEST(PaymentPlanPayments, LinesWithAnAmountFirstAndADateOrMonth) {
    // Eight of these lines are payments. The others drop out because they have no amount (the
    // heading), start with a plus sign, have an amount of zero, name neither date nor month, put a
    // word before the amount, or only contain a month name inside a longer word, as "Mayday" does.
    // Bullets, spellings such as "Maerz" and "Jänner", and a carriage return at the end of a line
    // do no harm.
    const QString message = u"Ratenplan\n"
                            u"200 € am 15.01.2025\n"
                            u"• 1.250,50 € am 3.2.25\n"
                            u"  * 75 Maerz\n"
                            u"– 1,250 € on March 1\n"
                            u"1,250.50 € on March 1\n"
                            u"15.03.2025: 200 €\n"
                            u"+ 50 € Gebühr am 01.02.2025\n"
                            u"0 € am 01.04.2025\n"
                            u"200 € Rechnung\n"
                            u"Miete 300 € am 01.05.2025\n"
                            u"100 Mayday\n"
                            u"100 am 1.2.202\r\n"
                            u"90 € Jänner"_s;

    EXPECT_EQ(PaymentPlan::payments(message), (std::vector<Payment>{
                                                  {200, QDate(2025, 1, 15)},
                                                  {1250.5, QDate(2025, 2, 3)},
                                                  {75, std::nullopt},
                                                  {1250, std::nullopt},
                                                  {1250, std::nullopt},   // decimals only after a comma
                                                  {15.03, QDate(2025, 3, 15)},
                                                  {100, std::nullopt},    // a line, but no date
                                                  {90, std::nullopt},
                                              }));
}

TEST(PaymentPlanTotal, TheLargestOtherNumberAboveEveryPayment) {
    // The candidates are the numbers outside payment lines, and the largest wins if it is strictly
    // above the largest payment; 200 against payments of 200 is not enough. "2.000" and "2000,00"
    // are kept because the separator shows an amount, while a plain 2000 passes for a year. A line
    // starting with a plus sign is no payment, so its 500 may become the total.
    const struct {
        const char* why;
        QString message;
        std::optional<double> total;
    } cases[] = {
        {"grouped with a point", television(u"2.000 €"_s), 2000},
        {"comma decimals", television(u"2000,00 €"_s), 2000},
        {"a bare year is dropped", television(u"2000 €"_s), std::nullopt},
        {"dates are dropped", television(u"1.150 € seit 01.12.2024"_s), 1150},
        {"the larger candidate wins", u"Preis 900, Anzahlung 300, Gebühr 1.100\n"_s + television(u""_s), 1100},
        {"fee lines count", u"Preis 450\n+ 500 € Gebühr am 01.02.2025\n"_s + television(u""_s), 500},
        {"nothing above the largest payment", television(u"200 €"_s), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(totalOf(c.message), c.total);
    }
    EXPECT_EQ(PaymentPlan::total(u"Summe 80"_s, {}), 80.0); // no payments: anything above 0
}

TEST(PaymentPlanNumber, GroupingAndDecimalConventions) {
    // With two kinds of separator the last one marks the decimals. A single separator followed by
    // three digits groups thousands, so "1.250" is 1250, and with fewer digits it is a decimal
    // sign, so "1.25" stays 1.25. "12.345.6" fits neither pattern. Digits of other scripts are
    // refused, and blanks around the number are ignored.
    const struct {
        const char* written;
        std::optional<double> value;
    } cases[] = {
        {"1.250,50", 1250.5}, {"1 250", 1250},  {"1,250.50", 1250.5}, {"12,5", 12.5},
        {"1.25", 1.25},       {"1.250", 1250},  {"1,250", 1250},      {"1,25", 1.25},
        {" \t600 ", 600},     {"1.000.000", 1e6}, {"12.345.6", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt},   {"١٢", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(PaymentPlan::number(QString::fromUtf8(c.written)), c.value);
    }
}

TEST(PaymentPlanDate, DayMonthYearWithRolloverAndTwoDigitYears) {
    // The day must lie in 1 to 31 and the month in 1 to 12, whatever the length of the month.
    // Within that range a surplus day runs on: February 2025 has 28 days, so the 31st becomes 3
    // March. Years need two or four digits, two meaning 20xx here, and the first date in the line
    // wins.
    const struct {
        const char* line;
        std::optional<QDate> date;
    } cases[] = {
        {"200 € am 15.01.2025", QDate(2025, 1, 15)},
        {"am 3.2.25 und 4.4.2026", QDate(2025, 2, 3)},
        {"31.02.2025", QDate(2025, 3, 3)},
        {"29.2.24", QDate(2024, 2, 29)},
        {"32.01.2025", std::nullopt},
        {"00.01.2025", std::nullopt},
        {"15.13.2025", std::nullopt},
        {"1.2.202", std::nullopt},
        {"1.2.20255", std::nullopt},
        {"Januar 2025", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(PaymentPlan::date(QString::fromUtf8(c.line)), c.date);
    }
}

TEST(PaymentPlanCurrency, FirstMatchingSignOrCode) {
    // Different spellings are brought to one sign: "Kronor" becomes "kr", and "Euro" and "EUR"
    // become "€", while "SEK" stays as written. Longer words that merely begin alike, such as
    // "Kröten" or "euros", give an empty result.
    const struct {
        const char* text;
        const char* currency;
    } cases[] = {
        {"1000 SEK, 100 €", "SEK"}, {"100 Kronor", "kr"}, {"100 kr och $", "kr"}, {"100 €", "€"},
        {"100 Euro", "€"},          {"100 EUR", "€"},      {"$100", "$"},          {"100 Kröten", ""},
        {"100 euros", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PaymentPlan::currency(QString::fromUtf8(c.text)), QString::fromUtf8(c.currency));
    }
}

TEST(PaymentPlanQuestion, WholeWordsAskingWhatIsLeft) {
    // Neither a question mark nor upper or lower case matters, as "Wieviel fehlt" and "WAS IST
    // ÜBRIG" show.
    for (const char* asks : {"Wie lange muss ich noch zahlen?", "Restbetrag?", "WAS IST ÜBRIG", "How much is left?",
                             "Hur länge till?", "Vad är kvar?", "Wieviel fehlt"}) {
        SCOPED_TRACE(asks);
        EXPECT_TRUE(PaymentPlan::isQuestion(QString::fromUtf8(asks)));
    }
    // "left" and "owe" inside other words ask nothing.
    for (const char* says : {"Danke", "Hier die Liste", "Thanks", "", "leftover", "the lower part",
                             "no interest, however"}) {
        SCOPED_TRACE(says);
        EXPECT_FALSE(PaymentPlan::isQuestion(QString::fromUtf8(says)));
    }
}

TEST(PaymentPlanQuestion, OnlyTheUserAsksNeverAPastedText) {
    UiLanguage german(Lang::de);
    QString longList = u"Ratenplan Küche, Gesamtpreis 4.000 €\n"_s;
    // Adds twelve payments of 250, 3000 in all, which stays below the total of 4000 and leaves
    // something to answer.
    for (int month = 1; month <= 12; ++month)
        longList += u"250 € am 15."_s + QString::number(month) + u".2025 per Überweisung\n"_s;
    longList += u"Wie viel ist noch offen?"_s;
    // Guards the test itself: a list of 300 characters or fewer would not show that a long message
    // can still ask.
    ASSERT_GT(longList.size(), 300);
    EXPECT_NE(PaymentPlan::answer(longList, Lang::de), std::nullopt) << "a long list with its question asks";

    // A long text that is no payment plan, used both alone and behind an instruction to summarise
    // it.
    const QString artistic = QString::fromUtf8(FixtureServer::fixtureFile(u"documentation/en-artistic.txt"_s));
    const struct {
        const char* why;
        QString message;
    } pasted[] = {
        {"the Artistic licence", artistic},
        {"the Artistic licence to summarise", u"Summarize this:\n\n"_s + artistic},
        {"a plan handed over for a summary", u"Fasse das zusammen:\n"_s + television(u"1.200 €"_s)},
        {"a plan handed over for a translation", u"Översätt till engelska: "_s + television(u"1.200 €"_s)},
    };
    // The television plan gets an answer when it stands alone. Here it follows an instruction to
    // summarise or translate, so the question inside belongs to the text handed over and must not
    // be answered.
    for (const auto& c : pasted) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PaymentPlan::answer(c.message, Lang::de), std::nullopt);
    }
}
