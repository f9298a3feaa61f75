#pragma once

#include <QString>
#include <optional>

// Numbers written with ASCII digits and at most one decimal point ("12", "5.", ".5"),
// read the way the C locale reads them whatever the process locale is. A value too large
// for a double reads as infinity; callers that need a finite value check for it.
namespace PlainDecimal {
std::optional<double> read(const QString& text);
}
