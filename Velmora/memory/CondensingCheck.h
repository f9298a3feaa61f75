#pragma once

#include <QStringList>

// Whether the model's condensed lines may stand for the notes they replace, for good: there is
// no undo. A reply that keeps every name and number can still say something else: numbers
// swapped between names, a negation dropped, a fact left out, a claim added.
namespace CondensingCheck {
// Every number stays with the names it stood with; every negated statement stays negated and
// nothing unnegated is said of it; every word that carries a fact (lower-case ones too) is
// kept; and the lines say nothing the notes do not.
bool holds(const QStringList& notes, const QStringList& condensed);
}
