#include "engine/CurrentPlace.h"

#include "engine/Grounding.h"
#include "platform/maps/Maps.h"
#include "platform/text/Regex.h"
#include "tools/web/LocationService.h"

#include <QSet>
#include <algorithm>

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

const QString placeName = u"[A-ZÄÖÜÅ][\\p{L}\\-]+(?:\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+)?"_s;
const QString town = u"(?<town>"_s + placeName + u")"_s;
// What may stand between a verb of living and its place: "wohnt jetzt in", "wohne aber in",
// "wohnt seit 2019 in", "lives now in", "lives with his wife in", "lebt in einer WG in". The
// words after "seit", "with" or the article are taken at once and never "in", so a run of them
// is read in linear time.
const QString between =
    u"(?:\\s+(?:(?i:jetzt|derzeit|inzwischen|mittlerweile|nun|übrigens|aber|auch|schon|now|currently|still|also|"
    u"actually|nu|numera|fortfarande|också|(?>(?:seit|since|sedan)(?:\\s+(?!(?:in|i)\\b)\\S+){1,2})|"
    u"(?>(?:mit|bei|with|med|hos)(?:\\s+(?!(?:in|i)\\b)\\S+){1,3})|"
    u"(?>(?:in|i)\\s+(?:einer|einem|a|an|en|ett)\\s+(?!(?:in|i)\\b)\\S+))|\\d{4}))*"_s;

// Where a move started, and the towns of moves made before the last: "zog von Graz nach Bern",
// "zog 1998 nach Graz und 2015 nach Bern", "moved to Leeds in 2010 and to York in 2015"; the
// last one is where the user lives.
const QString movedFrom = u"(?:\\s+(?i:from|von|aus|från)\\s+"_s + placeName + u")?"_s;
const QString earlierMove = u"\\s+(?i:to|till|nach)\\s+"_s + placeName
                            + u"(?:\\s+(?:(?i:in|i)\\s+)?\\d{4})?,?\\s+(?i:und|and|och)"
                              u"(?:\\s+(?i:dann|danach|später|then|later|sedan|därefter)|\\s+\\d{4})*"_s;

// The ways a sentence says where someone lives. The verbs in any case; the place, on purpose,
// only with a capital letter. Present moves ("flyttar till") are still to come, and a gerund
// lives there only as the progressive ("is living in"), not "thinking about living in".
const QList<Regex>& livingPhrases() {
    static const QList<Regex> phrases{
        Regex(u"\\b(?i:wohnt|wohne|wohnen|lebt|lebe|leben|wohnhaft|ansässig|lives|live|resides|reside|based|"
              u"settled|bor|bosatt|bosatta)"_s + between + u"\\s+(?i:in|i)\\s+"_s + town),
        Regex(u"(?:\\b(?i:am|is|are|be|been)|['’](?i:m|s|re))"_s + between + u"\\s+(?i:living)"_s + between
              + u"\\s+(?i:in)\\s+"_s + town),
        // "has lived in Cork since 2015", "har bott i Gävle i fem år": still lives there.
        Regex(u"\\b(?i:(?:have|has|['’]ve)\\s+(?:(?:always|now|also)\\s+)?lived|har\\s+(?:(?:alltid|nu|också)\\s+)?bott)"_s
              + between + u"\\s+(?i:in|i)\\s+"_s + town + u"(?=\\s+(?i:since|for|sedan|i)\\b)"_s),
        Regex(u"\\b(?i:hat|habe|has|have|har)\\s+(?:(?i:seinen|ihren|meinen|den|einen|his|her|my|a|sin|min|sitt|mitt)\\s+)?"
              u"(?i:Wohnsitz|Wohnort|home|hem)\\s+(?i:in|i)\\s+"_s + town),
        Regex(u"\\b(?i:moved|relocated|flyttat|flyttade|zog|zogen)"_s + between + movedFrom + u"(?:"_s + earlierMove + u")*"_s
              + u"\\s+(?i:to|till|nach)\\s+"_s + town),
        Regex(u"\\b(?i:nach)\\s+"_s + town + u"\\s+(?i:gezogen|umgezogen)\\b"_s),
    };
    return phrases;
}

// Being at home somewhere: where one lives only with "to be" ("ist in Bern zu Hause"), not
// "fühlt sich in Paris zu Hause".
const QList<Regex>& atHomePhrases() {
    static const QList<Regex> phrases{
        Regex(u"\\b(?i:zu\\s+Hause|zuhause|daheim|at\\s+home|hemma)\\s+(?i:in|i)\\s+"_s + town),
        Regex(u"\\b(?i:in)\\s+"_s + town + u"\\s+(?i:zu\\s+Hause|zuhause|daheim)\\b"_s),
    };
    return phrases;
}

// "Wohnort ist …", "My home town is …", "My home is in …": whose it is stands before it.
const Regex& placeOfLivingIs() {
    static const Regex phrase(u"\\b(?<word>(?i:Wohnort|Wohnsitz|Heimatstadt|Heimatort|Zuhause|home\\s?town|home|bostadsort|hemort|"
                              u"hemstad))\\b[^.;:\\n]{0,40}?\\s(?i:ist|is|är)\\s+(?:(?i:in|i)\\s+)?"_s + town);
    return phrase;
}

// Where one comes from: named only when no note says where the user lives.
const QSet<QString> originWords{u"heimatstadt"_s, u"heimatort"_s, u"hometown"_s, u"home town"_s, u"hemstad"_s};

// What makes a sentence say where someone does not, no longer, not yet or only perhaps live:
// "I don't live in …", "no longer", "used to", "wants to live in … one day", "would", "if".
const QSet<QString> notNowBefore{
    u"not"_s, u"never"_s, u"no"_s, u"longer"_s, u"t"_s, u"d"_s, u"ll"_s, u"to"_s, u"would"_s, u"will"_s,
    u"could"_s, u"might"_s, u"should"_s, u"must"_s, u"can"_s, u"want"_s, u"wants"_s, u"wanted"_s,
    u"wish"_s, u"wishes"_s, u"hope"_s, u"hopes"_s, u"plan"_s, u"plans"_s, u"dream"_s, u"dreams"_s, u"if"_s, u"nicht"_s, u"nie"_s, u"niemals"_s, u"kein"_s, u"keine"_s, u"nimmer"_s, u"möchte"_s,
    u"möchten"_s, u"würde"_s, u"würden"_s, u"wollte"_s, u"wollen"_s, u"früher"_s, u"wenn"_s, u"falls"_s,
    u"inte"_s, u"aldrig"_s, u"ej"_s, u"längre"_s, u"vill"_s, u"skulle"_s, u"ska"_s, u"om"_s, u"kanske"_s,
    u"tidigare"_s, u"förr"_s, u"wäre"_s, u"wären"_s};
const QStringList notNowAfter{u" anymore "_s, u" any more "_s, u" any longer "_s, u" no longer "_s, u" one day "_s,
                              u" someday "_s, u" some day "_s, u" nicht mehr "_s, u" eines tages "_s,
                              u" inte längre "_s, u" en dag "_s};

// Nouns that follow "lebt in" as a way of living, not a place: "in Scheidung", "in Untermiete".
const QSet<QString> waysOfLiving{
    u"untermiete"_s, u"miete"_s, u"frieden"_s, u"armut"_s, u"angst"_s, u"sorge"_s, u"saus"_s, u"luxus"_s,
    u"wohlstand"_s, u"not"_s, u"elend"_s, u"ruhe"_s, u"eintracht"_s, u"harmonie"_s, u"einklang"_s,
    u"quarantäne"_s, u"haft"_s, u"sünde"_s, u"ehe"_s, u"rente"_s, u"wg"_s, u"wohnung"_s, u"zukunft"_s,
    u"gegenwart"_s, u"furcht"_s, u"panik"_s, u"stress"_s, u"symbiose"_s, u"isolation"_s};
// Endings of German abstract nouns ("Trennung", "Freiheit", "Einsamkeit", "Gefangenschaft",
// "Eigentum") and of the spans of time one lives in ("Teilzeit", "Elternzeit").
const QStringList abstractEndings{u"ung"_s,  u"heit"_s,  u"keit"_s, u"schaft"_s, u"tät"_s,
                                  u"nis"_s,  u"ismus"_s, u"tum"_s,  u"zeit"_s};

bool isAWayOfLiving(const QString& town) {
    const QString first = town.section(u' ', 0, 0).toLower();
    return waysOfLiving.contains(first)
           || std::any_of(abstractEndings.cbegin(), abstractEndings.cend(),
                          [&](const QString& ending) { return first.endsWith(ending); });
}

const QSet<QString> userNouns{u"nutzer"_s, u"nutzerin"_s, u"user"_s, u"användaren"_s};
const QSet<QString> firstPerson{u"ich"_s, u"i"_s, u"jag"_s, u"wir"_s, u"we"_s, u"vi"_s};
// A sentence without a subject that starts with one of these speaks of the user.
const QSet<QString> firstPersonVerbs{u"wohne"_s, u"lebe"_s, u"komme"_s, u"bin"_s, u"arbeite"_s, u"heiße"_s};
const QSet<QString> articles{u"der"_s, u"die"_s, u"the"_s};
// Words after the subject that bring in someone else: a relative clause, a possessive, a pronoun.
const QSet<QString> otherPeople{
    u"who"_s, u"which"_s, u"that"_s, u"whose"_s, u"der"_s, u"die"_s, u"das"_s, u"dessen"_s, u"deren"_s,
    u"welcher"_s, u"welche"_s, u"som"_s, u"vars"_s, u"sein"_s, u"seine"_s, u"seinen"_s, u"seinem"_s, u"seiner"_s,
    u"ihr"_s, u"ihre"_s, u"ihren"_s, u"ihrem"_s, u"ihrer"_s, u"his"_s, u"her"_s, u"their"_s, u"hans"_s,
    u"hennes"_s, u"sin"_s, u"sitt"_s, u"sina"_s, u"deras"_s, u"er"_s, u"sie"_s, u"he"_s, u"she"_s, u"han"_s,
    u"hon"_s, u"s"_s, u"des"_s};
// Words that are not a subject of their own: a clause of only these has its sentence's subject.
const QSet<QString> noSubject{u"aber"_s, u"auch"_s, u"jetzt"_s, u"inzwischen"_s, u"übrigens"_s, u"now"_s,
                              u"also"_s, u"but"_s, u"och"_s, u"men"_s, u"nu"_s, u"också"_s};
const QSet<QString> clauseJoints{u"und"_s, u"and"_s, u"och"_s, u"aber"_s, u"but"_s, u"men"_s, u"sowie"_s};
// The words "Wohnort ist …" may have before it when it is the user's.
const QSet<QString> usersPlaceWords{
    u"der"_s, u"die"_s, u"des"_s, u"nutzer"_s, u"nutzerin"_s, u"nutzers"_s, u"the"_s, u"user"_s, u"users"_s,
    u"s"_s, u"my"_s, u"mein"_s, u"meine"_s, u"min"_s, u"mitt"_s, u"användaren"_s, u"användarens"_s,
    u"wohnort"_s, u"wohnsitz"_s, u"heimatstadt"_s, u"heimatort"_s, u"zuhause"_s, u"home"_s, u"town"_s,
    u"hometown"_s, u"bostadsort"_s, u"hemort"_s, u"hemstad"_s, u"in"_s, u"i"_s, u"ist"_s,
    u"is"_s, u"är"_s, u"jetzt"_s, u"derzeit"_s, u"inzwischen"_s, u"now"_s, u"currently"_s, u"nu"_s, u"numera"_s};
// Words that point back to the person of the statement before.
const QSet<QString> possessives{u"sein"_s, u"seine"_s, u"ihr"_s, u"ihre"_s, u"his"_s, u"her"_s, u"hans"_s, u"hennes"_s};
const QSet<QString> personalPronouns{u"er"_s, u"sie"_s, u"he"_s, u"she"_s, u"han"_s, u"hon"_s};
// "er selbst", "he himself": the one a clause sets against the others named before it.
const QSet<QString> emphatics{u"selbst"_s, u"selber"_s, u"himself"_s, u"herself"_s, u"själv"_s};
// How a note names the user as someone's: "die Eltern des Nutzers", "the user's", "användarens".
const QSet<QString> usersOwn{u"nutzers"_s, u"users"_s, u"användarens"_s};
// The forms of "to be" that make being at home somewhere living there.
const QSet<QString> formsOfBe{u"ist"_s, u"bin"_s, u"bist"_s, u"sind"_s, u"seid"_s, u"is"_s, u"am"_s, u"are"_s,
                              u"m"_s,   u"s"_s,   u"re"_s,   u"är"_s};
// The base forms of the verbs of living: after "and" they share the "to" or the modal before it
// ("wants to learn Spanish and live in Madrid"); "likes to cook and lives in …" does not.
const QSet<QString> baseForms{u"live"_s, u"reside"_s};
// What may stand before a colon that opens a note of the user's own: the memory text's
// headings and a note's label.
const QSet<QString> labels{u"wichtig"_s, u"important"_s, u"viktigt"_s, u"notiz"_s, u"note"_s, u"hinweis"_s,
                           u"info"_s, u"merk"_s, u"dir"_s, u"dauerhaft"_s, u"remember"_s, u"kom"_s, u"ihåg"_s};

// Lower-case words, and "," for a comma.
QStringList tokens(QStringView text) {
    static const Regex word(u"[\\p{L}\\p{N}]+|,"_s);
    QStringList found;
    for (const RegexMatch& match : word.allMatches(text.toString()))
        found.append(match.text().toLower());
    return found;
}

bool isSentenceEnd(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c == u'\n' || c == u';')
        return true;
    const bool spaced = i + 1 >= text.size() || text.at(i + 1).isSpace();
    return spaced && (c == u'!' || c == u'?' || c == u':' || (c == u'.' && !(i > 0 && text.at(i - 1).isDigit())));
}

qsizetype sentenceStart(const QString& text, qsizetype position) {
    for (qsizetype i = position - 1; i >= 0; --i) {
        if (isSentenceEnd(text, i))
            return i + 1;
    }
    return 0;
}

bool isUserSubject(const QStringList& words) {
    if (words.isEmpty())
        return true;
    qsizetype subjectEnd = 0;
    if (firstPerson.contains(words[0]))
        subjectEnd = 1;
    else if (userNouns.contains(words[0]))
        subjectEnd = 1;
    else if (words.size() > 1 && articles.contains(words[0]) && userNouns.contains(words[1]))
        subjectEnd = 2;
    else
        return firstPersonVerbs.contains(words[0]);
    return std::none_of(words.cbegin() + subjectEnd, words.cend(), [](const QString& w) { return otherPeople.contains(w); });
}

bool isClauseJoint(const QString& word) {
    return word == u","_s || clauseJoints.contains(word);
}

// The words between commas and joints ("und", "and", "och", "aber", …), in order.
QList<QStringList> conjuncts(const QStringList& words) {
    QList<QStringList> parts{{}};
    for (const QString& w : words) {
        if (isClauseJoint(w))
            parts.append(QStringList());
        else
            parts.last().append(w);
    }
    return parts;
}

// A clause of only "aber", "auch", "now" … or a year ("und 2015 nach Bern gezogen") has its
// sentence's subject.
bool hasOwnSubject(const QStringList& clause) {
    return !std::all_of(clause.cbegin(), clause.cend(), [](const QString& w) {
        return noSubject.contains(w) || std::all_of(w.cbegin(), w.cend(), [](QChar c) { return c.isDigit(); });
    });
}

// Only the user: "der Nutzer", "ich", "the user", "användaren".
bool isTheUserAlone(const QStringList& words) {
    if (words.size() == 1)
        return firstPerson.contains(words[0]) || userNouns.contains(words[0]);
    return words.size() == 2 && articles.contains(words[0]) && userNouns.contains(words[1]);
}

bool mentionsTheUser(const QStringList& words) {
    return std::any_of(words.cbegin(), words.cend(), [](const QString& w) { return usersOwn.contains(w) || userNouns.contains(w); });
}

// The statement before `sentence` names the user; a note's first statement has none before it.
bool statementBeforeMentionsTheUser(const QString& text, qsizetype sentence) {
    if (sentence <= 0 || text.at(sentence - 1) == u':')
        return false;
    const qsizetype before = sentenceStart(text, sentence - 1);
    return mentionsTheUser(tokens(QStringView(text).mid(before, sentence - 1 - before)));
}

// Whether the clause before `position` speaks of the user: by its own subject; by the
// sentence's first one when it has none ("… und wohnt in Köln", "…, wohne aber in Bern"); with
// the user among its subjects ("Der Nutzer und seine Frau wohnen …"); or set by "er selbst"
// against the others a clause before names as the user's.
bool userIsSubject(const QString& text, qsizetype from, qsizetype position) {
    const QList<QStringList> parts = conjuncts(tokens(QStringView(text).mid(from, position - from)));
    const QStringList& own = parts.last();
    if (!hasOwnSubject(own))
        return isUserSubject(parts.first());
    const bool emphatic = own.size() == 2 && personalPronouns.contains(own[0]) && emphatics.contains(own[1]);
    if (parts.size() < 2)
        return emphatic ? statementBeforeMentionsTheUser(text, from) : isUserSubject(own);
    const QStringList& before = parts[parts.size() - 2];
    if (isTheUserAlone(before))
        return true;
    return emphatic ? mentionsTheUser(before) : isUserSubject(own);
}

bool insideQuotes(const QString& text, qsizetype from, qsizetype position) {
    static const QString marks = u"\"„“”«»"_s;
    qsizetype count = 0;
    for (qsizetype i = from; i < position; ++i)
        count += marks.contains(text.at(i)) ? 1 : 0;
    return count % 2 == 1;
}

// A sentence after a colon is the user's when the colon follows a heading of the memory text,
// a label or the user; after anyone else ("Frau Weber schreibt:") it is theirs.
bool colonKeepsUser(const QString& text, qsizetype sentence) {
    if (sentence < 2 || text.at(sentence - 1) != u':')
        return true;
    const qsizetype before = sentenceStart(text, sentence - 1);
    const QString lead = text.mid(before, sentence - 1 - before).trimmed();
    if (lead.contains(u"(gilt immer)"_s) || lead.startsWith(u"Kontext »"_s) || lead.startsWith(u"Grundwissen"_s))
        return true;
    const QStringList words = tokens(lead);
    if (std::all_of(words.cbegin(), words.cend(), [](const QString& w) { return labels.contains(w); }))
        return true;
    return isUserSubject(words) && colonKeepsUser(text, before);
}

// Whom a "sein"/"ihr" that opens a statement points back to: the subject of the statement
// before it, or of the one before that when that one says "er"/"sie"; a note that opens with
// it speaks of the user.
bool pointsBackToTheUser(const QString& text, qsizetype sentence, int pronounsPassed = 0) {
    if (sentence <= 0 || text.at(sentence - 1) == u':')
        return true;
    const qsizetype before = sentenceStart(text, sentence - 1);
    const QStringList words = tokens(QStringView(text).mid(before, sentence - 1 - before));
    if (words.isEmpty() || (personalPronouns.contains(words.first()) && pronounsPassed < 2))
        return pointsBackToTheUser(text, before, pronounsPassed + 1);
    return isUserSubject(words);
}

// "Wohnort ist …" with only the user's words before it, or "sein"/"ihr" pointing back to the user.
bool usersPlaceOfLiving(const QString& text, qsizetype sentence, qsizetype phrase) {
    const QStringList lead = tokens(QStringView(text).mid(sentence, phrase - sentence));
    const qsizetype comma = lead.lastIndexOf(u","_s);
    QStringList own = lead.mid(comma + 1);
    const bool possessive = !own.isEmpty() && possessives.contains(own.first());
    if (possessive)
        own.removeFirst();
    if (!std::all_of(own.cbegin(), own.cend(), [](const QString& w) { return usersPlaceWords.contains(w); }))
        return false;
    if (!possessive)
        return true;
    return comma >= 0 ? isUserSubject(lead.mid(0, comma)) : pointsBackToTheUser(text, sentence);
}

bool aboutTheUser(const QString& text, qsizetype phrase, bool placeNamedBefore) {
    const qsizetype sentence = sentenceStart(text, phrase);
    if (insideQuotes(text, sentence, phrase) || !colonKeepsUser(text, sentence))
        return false;
    if (!placeNamedBefore)
        return userIsSubject(text, sentence, phrase);
    return usersPlaceOfLiving(text, sentence, phrase);
}

// Not "don't live in …", "no longer", "used to", "wants to live in … one day"; what the clause
// beside it says ("… and doesn't smoke anymore", "likes to cook and lives in …") is its own.
bool livesThereNow(const QString& text, const RegexMatch& match) {
    const qsizetype sentence = sentenceStart(text, match.start);
    const QStringList before = tokens(QStringView(text).mid(sentence, match.start - sentence));
    qsizetype clause = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (isClauseJoint(before[i]))
            clause = i + 1;
    }
    qsizetype from = std::max(clause, before.size() - 3);
    // A base form right after "and" shares the whole clause before it.
    if (clause == before.size() && clause > 0 && baseForms.contains(tokens(match.text()).value(0)))
        from = before.lastIndexOf(u","_s, clause - 2) + 1;
    const auto notNow = [](const QString& w) { return notNowBefore.contains(w); };
    if (std::any_of(before.cbegin() + from, before.cend(), notNow))
        return false;
    qsizetype end = match.start + match.length;
    while (end < text.size() && !isSentenceEnd(text, end) && text.at(end) != u',')
        ++end;
    QStringList after = tokens(QStringView(text).mid(match.start + match.length, end - match.start - match.length));
    after = after.first(std::find_if(after.cbegin(), after.cend(), isClauseJoint) - after.cbegin());
    const QString rest = u" "_s + after.join(u' ') + u" "_s;
    return std::none_of(notNowAfter.cbegin(), notNowAfter.cend(), [&](const QString& words) { return rest.contains(words); });
}

// "ist in Bern zu Hause", "I'm at home in Leeds": a form of "to be" in the clause before.
bool isBeingAtHome(const QString& text, qsizetype phrase) {
    const qsizetype sentence = sentenceStart(text, phrase);
    const QList<QStringList> parts = conjuncts(tokens(QStringView(text).mid(sentence, phrase - sentence)));
    const QStringList& clause = hasOwnSubject(parts.last()) ? parts.last() : parts.first();
    return std::any_of(clause.cbegin(), clause.cend(), [](const QString& w) { return formsOfBe.contains(w); });
}

}

std::optional<QString> homePlace(const QString& text) {
    // Where the user lives beats where they come from; of several, the note written last says
    // where they live now.
    struct Found {
        QString town;
        qsizetype at = -1;
        bool origin = false;
    };
    std::optional<Found> found;
    const auto townAt = [](const RegexMatch& match) {
        return match.start + match.text().lastIndexOf(match.group(u"town"_s));
    };
    const auto consider = [&](const RegexMatch& match, qsizetype phrase, bool placeNamedBefore, bool origin) {
        const bool better = !found || (found->origin && !origin) || (found->origin == origin && townAt(match) > found->at);
        if (better && !isAWayOfLiving(match.group(u"town"_s)) && livesThereNow(text, match)
            && aboutTheUser(text, phrase, placeNamedBefore))
            found = Found{match.group(u"town"_s), townAt(match), origin};
    };
    for (const Regex& phrase : livingPhrases()) {
        for (const RegexMatch& match : phrase.allMatches(text))
            consider(match, match.start, false, false);
    }
    for (const Regex& phrase : atHomePhrases()) {
        for (const RegexMatch& match : phrase.allMatches(text)) {
            if (isBeingAtHome(text, match.start))
                consider(match, match.start, false, false);
        }
    }
    for (const RegexMatch& match : placeOfLivingIs().allMatches(text)) {
        const QString word = match.group(u"word"_s).toLower().simplified();
        consider(match, townAt(match), true, originWords.contains(word));
    }
    if (!found)
        return std::nullopt;
    return found->town;
}

}
