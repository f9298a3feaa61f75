#pragma once

#include <QList>
#include <QString>
#include <utility>

// The map tags that mark a kind of place, for the categories people ask about in German,
// English and Swedish.
namespace PoiTags {
// Tags a place must all carry, e.g. amenity=restaurant and cuisine=pizza.
using Filter = QList<std::pair<QString, QString>>;

// The filters whose union is the kind the text names (compared case-insensitively); empty
// for a text that names no known kind.
QList<Filter> filtersFor(const QString& text);
}
