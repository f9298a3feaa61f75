#pragma once

#include <QString>

// Under case-insensitive matching ICU closes every character set over case while compiling,
// one code point at a time: a set of all letters costs about 9 M instructions each time it is
// written, a letter class in brackets twice that. The closure of all letters is all letters and
// one combining mark (U+0345, which folds to iota), and closing an ASCII mark, a digit or a
// letter adds nothing beyond that, so such sets are written out closed and matched with case
// left alone: the pattern matches exactly what it did, and compiles at a fraction of the cost.
namespace CaselessSets {

// `pattern` with each letter set that case-insensitive matching would close (a bare \p{L} or
// \P{L}, a bracket of letters, digits and ASCII marks that holds \p{L}) written out closed; a
// pattern it cannot read with certainty (comments, nested or subtracted sets) comes back as it is.
QString closedBeforehand(const QString& pattern, bool caseInsensitive);

}
