#pragma once

#include <QString>

// Given names, as the German and Swedish spelling dictionaries tell them from other words: both
// languages write given names capitalised and let them join no compound, while German capitalises
// every noun ("Moment", "Achtung") and both let nouns and places join compounds. English lists
// cannot help: they capitalise weekdays, months and holidays as they do names.
namespace GivenNames {

// `word` is a given name: listed capitalised and standing alone in one dictionary, as a compounding
// noun or place in none, and not a German word in lower case ("Genau", "Anders").
bool isGivenName(const QString& word);

}
