#pragma once

#include <QStringList>

// Whether the model's condensed lines may stand for the notes they replace, for good: there is
// no undo. A reply that keeps every name and number can still say something else: numbers
// or objects swapped between people, a negation dropped, a fact left out, a claim added.
namespace CondensingCheck {
// Whatever a line ties together (the user or a name with an object, an amount, a day or a time)
// stands together in one note; every number stays with a name it stood with; every negated
// statement stays negated and nothing unnegated is said of it; every word that carries a fact
// (lower-case ones too) is kept; and the lines say nothing the notes do not.
bool holds(const QStringList& notes, const QStringList& condensed);
}
