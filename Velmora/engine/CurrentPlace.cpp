#include "engine/CurrentPlace.h"

#include "engine/Grounding.h"
#include "platform/maps/Maps.h"
#include "platform/text/Regex.h"
#include "tools/web/LocationService.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace CurrentPlace {

QCoro::Task<std::optional<Place>> here(QString memoryText, std::shared_ptr<ResearchLog> log) {
    auto locating = LocationService::shared().current();
    const std::optional<LocationService::Place> device = co_await locating;
    if (device) {
        log->add(u"Standort: "_s + device->name);
        Grounding& grounding = Grounding::shared();
        grounding.setText(grounding.text() + u"\n"_s + device->name);
        co_return Place{device->name, device->coordinate};
    }
    const std::optional<QString> town = homePlace(memoryText);
    if (!town)
        co_return std::nullopt;
    co_return Place{*town, std::nullopt};
}

QCoro::Task<std::optional<Place>> hereOnMap(QString memoryText, std::shared_ptr<ResearchLog> log, MapServices maps) {
    auto locating = here(memoryText, log);
    std::optional<Place> place = co_await locating;
    if (!place || place->coordinate)
        co_return place;
    auto searching = Maps::address(maps, place->name);
    const std::optional<MapPlace> town = co_await searching;
    if (town)
        place->coordinate = town->coordinate;
    co_return place;
}

namespace {

// The words a clause may hold before the town when it says where the user lives: the user
// as subject, the verbs and phrases of living, and a few adverbs. A relative, a pet or a
// name there makes it someone else's town.
const QSet<QString>& wordsAboutTheUser() {
    static const QSet<QString> words{
        u"der"_s,      u"die"_s,       u"des"_s,     u"nutzer"_s,      u"nutzerin"_s,  u"nutzers"_s,  u"ich"_s,
        u"mein"_s,     u"sein"_s,      u"the"_s,     u"user"_s,        u"users"_s,     u"s"_s,        u"i"_s,
        u"my"_s,       u"his"_s,       u"användaren"_s, u"användarens"_s, u"jag"_s,    u"min"_s,      u"mitt"_s,
        u"wohnt"_s,    u"wohne"_s,     u"lebt"_s,    u"lebe"_s,        u"lives"_s,     u"live"_s,     u"bor"_s,
        u"in"_s,       u"ist"_s,       u"is"_s,      u"är"_s,          u"wohnort"_s,   u"home"_s,     u"town"_s,
        u"hometown"_s, u"bostadsort"_s, u"jetzt"_s,  u"derzeit"_s,     u"inzwischen"_s, u"übrigens"_s, u"now"_s,
        u"currently"_s, u"nu"_s,       u"numera"_s};
    return words;
}

// Where the clause that holds `position` begins: after the last note or sentence mark before it.
qsizetype clauseStart(const QString& text, qsizetype position) {
    for (qsizetype i = position - 1; i > 0; --i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c.isSpace() && QStringView(u".;:!?").contains(text.at(i - 1))))
            return i + 1;
    }
    return 0;
}

bool aboutTheUser(const QString& lead) {
    static const Regex word(u"\\p{L}+"_s);
    for (const RegexMatch& match : word.allMatches(lead)) {
        if (!wordsAboutTheUser().contains(match.text().toLower()))
            return false;
    }
    return true;
}

}

std::optional<QString> homePlace(const QString& text) {
    // Case-sensitive on purpose: the town must start with a capital letter.
    static const Regex pattern(
        u"(?:(?:wohnt|wohne|lebt|lebe|lives|live|bor)(?:\\s+(?:jetzt|derzeit|inzwischen|übrigens|now|currently|nu|numera))?"
        u"\\s+(?:in|i)|(?:Wohnort|home ?town|bostadsort)[^.\\n]*?\\s(?:ist|is|är))"
        u"\\s+([A-ZÄÖÜÅ][\\p{L}\\-]+(?:\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+)?)"_s);
    // Only a note about the user names the home town, wherever it stands among the notes.
    for (const RegexMatch& match : pattern.allMatches(text)) {
        const qsizetype town = match.start + match.length - match.group(1).size();
        const qsizetype from = clauseStart(text, match.start);
        if (!match.group(1).isNull() && aboutTheUser(text.mid(from, town - from)))
            return match.group(1);
    }
    return std::nullopt;
}

}
