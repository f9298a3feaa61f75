#pragma once

#include <QLocale>
#include <QString>

// Decimal numbers for a locale, rounded half to even as the assistant's answers require.
namespace NumberFormatter {
// minFraction..maxFraction digits after the separator; grouping as the locale does it.
QString decimal(double value, const QLocale& locale, int minFraction, int maxFraction, bool grouping = true);
// Parses a number written for the locale (grouping allowed); nullopt-like NaN when it is none.
double parse(const QString& text, const QLocale& locale, bool* ok);
}
