#include "tools/personal/PaymentPlan.h"

#include "engine/RequestReading.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/NumberFormatter.h"
#include "platform/text/Regex.h"
#include "platform/text/Spaces.h"
#include "platform/text/TextFold.h"
#include "tools/personal/PlainDecimal.h"

#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace PaymentPlan {

namespace {

// The class after the first group holds point, comma and space.
const Regex& amountPrefix() {
    // Grouped thousands are tried first. The second branch alone would stop inside "1.200" and
    // read 1.20.
    static const Regex regex(u"^\\s*(?:[-–•*]\\s*)?(\\d{1,3}(?:[.,  ]\\d{3})+(?:,\\d{1,2})?|\\d+(?:[.,]\\d{1,2})?)"_s);
    return regex;
}

const Regex& dateShape() {
    static const Regex regex(u"\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}"_s);
    return regex;
}

// Compiled once from months(). The word boundaries keep "mai" from matching inside "maintenance",
// and the names go into the pattern unescaped, so they must hold no regex characters.
const std::vector<Regex>& monthWords() {
    static const std::vector<Regex> words = [] {
        std::vector<Regex> result;
        for (const QString& name : months())
            result.emplace_back(u"\\b"_s + name + u"\\b"_s);
        return result;
    }();
    return words;
}

// Covers the Unicode line breaks besides \n. A CRLF pair is cut at both characters, which does no
// harm, since an empty line has no payment shape.
QStringList lines(const QString& text) {
    static const Regex breaks(u"[\\n\\x{0B}\\x{0C}\\r\\x{85}\\x{2028}\\x{2029}]"_s);
    return breaks.split(text);
}

// Expects lower-case text, because the month names are lower case and matched as written.
bool namesADate(const QString& lowered) {
    if (dateShape().matches(lowered))
        return true;
    return std::any_of(monthWords().begin(), monthWords().end(),
                       [&](const Regex& word) { return word.matches(lowered); });
}

// An amount at the start and a date or month: the line lists a payment, whatever the amount.
bool hasPaymentShape(const QString& line) {
    const QString lowered = TextFold::lower(line);
    // A plus sign marks a sum: "100 + 100 + 100 bis März" opens with an amount and names a month,
    // yet isn't one payment.
    return !lowered.contains(u'+') && amountPrefix().matches(line) && namesADate(lowered);
}

std::optional<Payment> payment(const QString& line) {
    if (!hasPaymentShape(line))
        return std::nullopt;
    // The match includes a leading bullet or dash, which number() couldn't read, so it is trimmed
    // off here.
    const QString amount = TextFold::trimmed(amountPrefix().firstMatch(line)->text(), u" -–•*"_s);
    const std::optional<double> value = number(amount);
    // A line such as "0 € im April" is no payment but keeps its payment shape, so total() and
    // isQuestion() still skip it. Amounts above zero also mean that usualRate() can be used as a
    // divisor.
    if (!value || *value <= 0)
        return std::nullopt;
    // A line that names just a month, such as "100 € im März", gives a payment without a date. It
    // counts towards the sum but not towards the last month.
    return Payment{*value, date(line)};
}

std::optional<int> wholeNumber(const QString& digits) {
    const std::optional<double> value = PlainDecimal::read(digits);
    if (!value || digits.contains(u'.'))
        return std::nullopt;
    return int(*value);
}

// Amounts that round to zero are written as 0: a float sum such as 100 + 100 + 100.09
// ends a hair above 300.09 and would leave an open amount shown as "-0".
QString amountText(double value, Lang lang, const QString& currencySign) {
    const double shown = std::abs(value) <= 0.005 ? 0.0 : value;
    const QString digits = NumberFormatter::decimal(shown, lang.locale(), 0, 2);
    return currencySign.isEmpty() ? digits : digits + u' ' + currencySign;
}

// Noon UTC is formatted in UTC again, so the local time zone can't move a date on the edge of a
// month into the next or previous one.
QString monthAndYear(const QDate& date, Lang lang) {
    return DateFormatter::withSkeleton(QDateTime(date, QTime(12, 0), QTimeZone::utc()), u"MMMMyyyy"_s,
                                       lang.locale(), QTimeZone::utc());
}

// The amount paid most often; the larger one among equally frequent amounts.
double usualRate(const std::vector<Payment>& payments) {
    // Amounts are grouped by exact value, which works because the same written amount is parsed to
    // the same double. QHash has no fixed iteration order, so the explicit tie rule is what makes
    // the result stable: 100, 100, 150, 150 gives 150.
    QHash<double, int> counts;
    for (const Payment& payment : payments)
        ++counts[payment.amount];
    double rate = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() > rate)) {
            rate = it.key();
            most = it.value();
        }
    }
    return rate;
}

std::optional<QDate> latestDate(const std::vector<Payment>& payments) {
    std::optional<QDate> latest;
    for (const Payment& payment : payments) {
        if (payment.date && (!latest || *payment.date > *latest))
            latest = payment.date;
    }
    return latest;
}

// Gets an open amount of at most half a cent. A total of 300 with 350 paid arrives as -50 and is
// reported as 50 too much; a difference within half a cent is not mentioned.
QString paidOff(double open, Lang lang, const QString& currencySign) {
    QString text = Lang::t(u"Du bist fertig mit dem Bezahlen."_s, u"You're all paid off."_s,
                           u"Du är färdig med betalningarna."_s);
    if (open < -0.005) {
        const QString over = amountText(-open, lang, currencySign);
        text += u' ' + Lang::t(u"Du hast %1 zu viel gezahlt."_s, u"You've overpaid by %1."_s,
                               u"Du har betalat %1 för mycket."_s)
                           .arg(over);
    }
    return text;
}

// Splits the open amount into n - 1 full rates and a remainder. 250 open at a rate of 100 has n =
// 3, so two payments of 100 and a last one of 50. With 300 open the last one equals the rate and
// the shorter sentence is used.
QString remainingInstalments(double open, double rate, qint64 n, Lang lang, const QString& currencySign) {
    const QString openText = amountText(open, lang, currencySign);
    // A single payment names the open amount, not the rate: 60 open at a rate of 100 leaves one
    // payment of 60.
    if (n == 1)
        return Lang::t(u"Es fehlt noch **eine Rate** von %1."_s, u"One more payment of %1 is left."_s,
                       u"En avbetalning på %1 återstår."_s)
            .arg(openText);
    const qint64 k = n - 1;
    const double last = open - rate * double(k);
    const QString rateText = amountText(rate, lang, currencySign);
    if (std::abs(last - rate) < 0.005)
        return Lang::t(u"Bei %1 im Monat sind es noch **%2 Raten**."_s, u"At %1 a month that's **%2 more payments**."_s,
                       u"Med %1 i månaden återstår **%2 avbetalningar**."_s)
            .arg(rateText, QString::number(n));
    return Lang::t(u"Bei %1 im Monat sind es noch **%2 Raten** (%3 × %1 und zuletzt %4)."_s,
                   u"At %1 a month that's **%2 more payments** (%3 × %1, then %4)."_s,
                   u"Med %1 i månaden återstår **%2 avbetalningar** (%3 × %1, sist %4)."_s)
        .arg(rateText, QString::number(n), QString::number(k), amountText(last, lang, currencySign));
}

// Empty when no payment is dated or the months cannot be added.
QString lastMonthSentence(const std::vector<Payment>& payments, qint64 n, Lang lang) {
    const std::optional<QDate> latest = latestDate(payments);
    // addMonths() takes an int, so a larger count has to stop before the cast.
    if (!latest || n > INT_MAX)
        return {};
    // The next payment falls one month after the latest dated one and the last falls n months
    // after it: 15.03.2024 with n = 3 gives April and June 2024. Where a day doesn't exist in the
    // target month, QDate moves it back to that month's end, so the month named stays right.
    const QDate first = latest->addMonths(1);
    const QDate final = latest->addMonths(int(n));
    if (!first.isValid() || !final.isValid())
        return {};
    return u' ' + Lang::t(u"Zahlst du ab %1 jeden Monat, ist die letzte Rate im **%2** fällig."_s,
                          u"Paying monthly from %1, the last payment is due in **%2**."_s,
                          u"Betalar du varje månad från %1 är sista avbetalningen i **%2**."_s)
                      .arg(monthAndYear(first, lang), monthAndYear(final, lang));
}

}

// Names must be lower case, since they are compared with lowered lines. Repeats between the
// languages are harmless, as the list only serves to find whether a month is named.
const QStringList& months() {
    static const QStringList names{
        u"januar"_s,  u"jänner"_s,   u"februar"_s,  u"märz"_s,     u"maerz"_s,     u"april"_s,
        u"mai"_s,     u"juni"_s,     u"juli"_s,     u"august"_s,   u"september"_s, u"oktober"_s,
        u"november"_s, u"dezember"_s, u"january"_s, u"february"_s, u"march"_s,     u"may"_s,
        u"june"_s,    u"july"_s,     u"october"_s,  u"december"_s, u"januari"_s,   u"februari"_s,
        u"mars"_s,    u"maj"_s,      u"juni"_s,     u"juli"_s,     u"augusti"_s,   u"oktober"_s,
    };
    return names;
}

std::optional<QString> answer(const QString& message, Lang lang) {
    const std::vector<Payment> paid = payments(message);
    if (paid.size() < 3 || !isQuestion(message))
        return std::nullopt;
    // Needs the payments first, because the largest of them is the bar that the total must exceed.
    const std::optional<double> owed = total(message, paid);
    if (!owed)
        return std::nullopt;
    double sum = 0;
    for (const Payment& payment : paid)
        sum += payment.amount;
    const double open = *owed - sum;
    const QString sign = currency(message);
    const QString overview =
        Lang::t(u"Gezahlt: **%1** in %2 Raten. Offen: **%3** von %4."_s,
                u"Paid: **%1** in %2 payments. Remaining: **%3** of %4."_s,
                u"Betalt: **%1** i %2 avbetalningar. Kvar: **%3** av %4."_s)
            .arg(amountText(sum, lang, sign), QString::number(paid.size()), amountText(open, lang, sign),
                 amountText(*owed, lang, sign));
    // Half a cent of tolerance absorbs the rounding of the float sum, so a settled plan isn't
    // given another instalment.
    if (open <= 0.005)
        return overview + u"\n\n"_s + paidOff(open, lang, sign);
    const double rate = usualRate(paid);
    // Rounded up, since a remainder still takes a payment. A total of 1.200 with three payments of
    // 100 leaves 900 open and gives 9; with 950 open it would be 10.
    const double instalments = std::ceil(open / rate);
    // Only absurd totals get here; a count beyond any calendar is no answer.
    if (!(instalments < 9.0e18))
        return std::nullopt;
    // The limit above keeps the value within the range of qint64, where this conversion is
    // defined.
    const qint64 n = std::max<qint64>(1, qint64(instalments));
    return overview + u"\n\n"_s + remainingInstalments(open, rate, n, lang, sign) +
           lastMonthSentence(paid, n, lang);
}

// Keeps the order of the message. Two identical lines count as two payments.
std::vector<Payment> payments(const QString& message) {
    std::vector<Payment> found;
    for (const QString& line : lines(message)) {
        if (std::optional<Payment> paid = payment(line))
            found.push_back(*paid);
    }
    return found;
}

// The total is the largest number outside the payment lines that is strictly greater than the
// biggest payment. In "100 a month, 1.200 in total" with payments of 100, the 100 is passed over
// and 1200 is taken.
std::optional<double> total(const QString& message, const std::vector<Payment>& payments) {
    QStringList kept;
    for (const QString& line : lines(message)) {
        if (!hasPaymentShape(line))
            kept.append(line);
    }
    static const Regex dates(u"\\b\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}\\b"_s);
    // A bare 2000 counts as a year and is dropped, while "2.000" and "2000,50" stay amounts.
    static const Regex years(u"\\b(19|20)\\d{2}\\b(?![.,]\\d)"_s);
    static const Regex amounts(u"\\d{1,3}(?:[.,  ]\\d{3})+(?:,\\d{1,2})?|\\d+(?:[.,]\\d{1,2})?"_s);
    // Dates are removed before years. The other way round, "01.03.2024" would lose its year and
    // leave "01.03", which reads as an amount.
    const QString text = years.replaceAll(dates.replaceAll(kept.join(u'\n'), u" "_s), u" "_s);
    double threshold = 0;
    for (const Payment& payment : payments)
        threshold = std::max(threshold, payment.amount);
    std::optional<double> largest;
    for (const RegexMatch& match : amounts.allMatches(text)) {
        const std::optional<double> value = number(match.text());
        if (value && *value > threshold && (!largest || *value > *largest))
            largest = value;
    }
    return largest;
}

std::optional<QDate> date(const QString& line) {
    static const Regex pattern(u"\\b(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})\\b"_s);
    const std::optional<RegexMatch> match = pattern.firstMatch(line);
    if (!match)
        return std::nullopt;
    const std::optional<int> day = wholeNumber(match->group(1));
    const std::optional<int> month = wholeNumber(match->group(2));
    const std::optional<int> year = wholeNumber(match->group(3));
    if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12)
        return std::nullopt;
    // Two-digit years are placed in the 2000s, so 24 becomes 2024. Counting days from the first of
    // the month turns 31.04.2024 into 1 May instead of an invalid date.
    const QDate first(*year < 100 ? *year + 2000 : *year, *month, 1);
    return first.addDays(*day - 1);
}

// Tells group marks from decimal marks by the digits after them: three digits make a group, one or
// two a fraction. "1.200,50" and "1,200.50" both become 1200.50, "1.200" is 1200 and "99,5" is
// 99.5.
std::optional<double> number(const QString& written) {
    static const Regex pointGroups(u"^\\d{1,3}([.\\s ]\\d{3})+(,\\d{1,2})?$"_s);
    static const Regex commaGroups(u"^\\d{1,3}(,\\d{3})+(\\.\\d{1,2})?$"_s);
    QString text = Spaces::trimmed(written);
    if (pointGroups.matches(text)) {
        text.remove(u'.');
        text.removeIf([](QChar c) { return c.isSpace(); });
        text.replace(u',', u'.');
    } else if (commaGroups.matches(text)) {
        text.remove(u',');
    } else {
        text.replace(u',', u'.');
    }
    const std::optional<double> value = PlainDecimal::read(text);
    // A digit run too long for a double could come back as infinity, which would spoil the sums
    // that follow.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// The first hit in this order wins, so a message with both "kr" and "€" is shown in kr. The words
// match whole, which keeps "sek" out of "sekund". An empty result leaves the amounts without a
// sign.
QString currency(const QString& message) {
    static const Regex sek(u"\\bsek\\b"_s);
    static const Regex kronor(u"\\b(kr|kronor)\\b"_s);
    static const Regex euro(u"\\b(eur|euro)\\b"_s);
    const QString lowered = TextFold::lower(message);
    if (sek.matches(lowered))
        return u"SEK"_s;
    if (kronor.matches(lowered))
        return u"kr"_s;
    if (lowered.contains(u'€') || euro.matches(lowered))
        return u"€"_s;
    if (lowered.contains(u'$'))
        return u"$"_s;
    return {};
}

// The payment lines are the plan's own material; the question is what the rest asks, in
// whole words: a licence pasted for a summary asks nothing, nor "interest" or "however".
bool isQuestion(const QString& message) {
    static const Regex asks(u"\\b(?:wie lange|wann bin|wann ist|wie viel|wieviel|rest|restbetrag|restschuld|übrig|"
                            u"offen|noch zahlen|noch bezahlen|how long|when will|how much|left|remaining|owe|"
                            u"hur länge|när är|hur mycket|kvar)\\b"_s);
    // Payment lines are dropped before the search, so "100 € im März, Rest folgt" doesn't turn the
    // message into a question through its word "Rest".
    QStringList rest;
    for (const QString& line : lines(message)) {
        if (!hasPaymentShape(line))
            rest.append(line);
    }
    return asks.matches(TextFold::lower(RequestReading::shortRequest(rest.join(u'\n'))));
}

}
