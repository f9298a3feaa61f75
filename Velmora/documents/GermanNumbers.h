#pragma once

#include <QString>

// Numbers computed from tables are shown the German way in every interface language:
// "." between thousands, decimal comma, rounded half to even.
namespace GermanNumbers {
QString upToTwoDecimals(double value);  // 2.000,5; 7
QString twoDecimals(double value);      // 1.234,50; 0,00
}
