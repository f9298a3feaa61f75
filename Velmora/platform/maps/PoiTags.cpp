/*
 * Turns a word for a kind of place into the tag filters to search with. One hash, built on the
 * first lookup and shared by later ones, maps lower-case words to lists of filters, and synonyms
 * in the three languages point to the same list. The pairs inside a filter must hold together,
 * while the filters of a list are alternatives. Only a whole key matches, so a new spelling or
 * plural needs an entry of its own.
 */
#include "platform/maps/PoiTags.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {

// The inner braces make the pair and the outer ones the list, so the filter holds a single
// condition.
PoiTags::Filter tag(const QString& key, const QString& value) {
    return {{key, value}};
}

// Keys have to be lower case, because filtersFor lowers the text before it looks it up. A key
// entered twice keeps the later list.
QHash<QString, QList<PoiTags::Filter>> table() {
    const QList<PoiTags::Filter> cafe{tag(u"amenity"_s, u"cafe"_s)};
    const QList<PoiTags::Filter> restaurant{tag(u"amenity"_s, u"restaurant"_s)};
    const QList<PoiTags::Filter> fuel{tag(u"amenity"_s, u"fuel"_s)};
    const QList<PoiTags::Filter> charging{tag(u"amenity"_s, u"charging_station"_s)};
    const QList<PoiTags::Filter> supermarket{tag(u"shop"_s, u"supermarket"_s)};
    const QList<PoiTags::Filter> pharmacy{tag(u"amenity"_s, u"pharmacy"_s)};
    // Two filters rather than one with two pairs: a single filter would ask for an amenity that is
    // both doctors and clinic.
    const QList<PoiTags::Filter> doctor{tag(u"amenity"_s, u"doctors"_s), tag(u"amenity"_s, u"clinic"_s)};
    const QList<PoiTags::Filter> hospital{tag(u"amenity"_s, u"hospital"_s)};
    const QList<PoiTags::Filter> atm{tag(u"amenity"_s, u"atm"_s)};
    const QList<PoiTags::Filter> bakery{tag(u"shop"_s, u"bakery"_s)};
    const QList<PoiTags::Filter> hotel{tag(u"tourism"_s, u"hotel"_s)};
    const QList<PoiTags::Filter> parking{tag(u"amenity"_s, u"parking"_s)};
    const QList<PoiTags::Filter> carRepair{tag(u"shop"_s, u"car_repair"_s)};
    const QList<PoiTags::Filter> hardware{tag(u"shop"_s, u"doityourself"_s), tag(u"shop"_s, u"hardware"_s)};
    const QList<PoiTags::Filter> post{tag(u"amenity"_s, u"post_office"_s)};
    // Narrower kinds put two pairs into one filter: "pizzeria" needs amenity=restaurant and
    // cuisine=pizza on the same place. As two filters they would match any restaurant.
    return {
        {u"café"_s, cafe}, {u"cafe"_s, cafe}, {u"kaffee"_s, cafe}, {u"coffee"_s, cafe}, {u"kafé"_s, cafe},
        {u"fik"_s, cafe},
        {u"restaurant"_s, restaurant}, {u"restaurang"_s, restaurant},
        {u"pizzeria"_s, {{{u"amenity"_s, u"restaurant"_s}, {u"cuisine"_s, u"pizza"_s}}}},
        {u"imbiss"_s, {tag(u"amenity"_s, u"fast_food"_s)}},
        {u"tankstelle"_s, fuel}, {u"gas station"_s, fuel}, {u"petrol station"_s, fuel},
        {u"bensinmack"_s, fuel}, {u"mack"_s, fuel},
        {u"ladesäule"_s, charging}, {u"ladestation"_s, charging}, {u"charging station"_s, charging},
        {u"laddstation"_s, charging}, {u"laddstolpe"_s, charging},
        {u"supermarkt"_s, supermarket}, {u"supermarket"_s, supermarket}, {u"grocery"_s, supermarket},
        {u"mataffär"_s, supermarket}, {u"matbutik"_s, supermarket},
        {u"ica"_s, {{{u"shop"_s, u"supermarket"_s}, {u"brand"_s, u"ICA"_s}}}},
        {u"coop"_s, {{{u"shop"_s, u"supermarket"_s}, {u"brand"_s, u"Coop"_s}}}},
        {u"apotheke"_s, pharmacy}, {u"pharmacy"_s, pharmacy}, {u"apotek"_s, pharmacy},
        {u"arzt"_s, doctor}, {u"doctor"_s, doctor}, {u"vårdcentral"_s, doctor},
        {u"krankenhaus"_s, hospital}, {u"hospital"_s, hospital}, {u"sjukhus"_s, hospital},
        {u"geldautomat"_s, atm}, {u"atm"_s, atm}, {u"bankomat"_s, atm}, {u"uttagsautomat"_s, atm},
        {u"bank"_s, {tag(u"amenity"_s, u"bank"_s)}},
        {u"bäckerei"_s, bakery}, {u"bakery"_s, bakery}, {u"bageri"_s, bakery},
        {u"hotel"_s, hotel}, {u"hotell"_s, hotel},
        {u"parkplatz"_s, parking}, {u"parking"_s, parking}, {u"parkering"_s, parking},
        {u"werkstatt"_s, carRepair}, {u"garage"_s, carRepair}, {u"verkstad"_s, carRepair},
        {u"baumarkt"_s, hardware}, {u"hardware store"_s, hardware}, {u"byggvaruhus"_s, hardware},
        {u"post"_s, post}, {u"post office"_s, post},
    };
}

}

namespace PoiTags {

QList<Filter> filtersFor(const QString& text) {
    static const QHash<QString, QList<Filter>> filters = table();
    // " Café " is looked up as "café". Spaces inside the text stay, so "gas station" written with
    // two spaces finds nothing.
    return filters.value(text.trimmed().toLower());
}

}
