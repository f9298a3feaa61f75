/*
 * Finds the paragraphs of a text that speak of a topic and cuts each down to a window around its
 * best hit. passages turns the topic into word stems, scores the longer paragraphs by how often
 * the stems occur, sorts them and hands the best to passageOf. Matching runs on lower-cased text,
 * while the result is cut from the original spelling. Positions are counted in grapheme clusters,
 * so a cut does not split a visible character.
 */
#include "tools/web/TopicPassages.h"

#include "engine/MessageText.h"
#include "platform/text/GraphemeBoundaries.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <algorithm>
#include <unicode/uchar.h>

using namespace Qt::Literals::StringLiterals;

namespace TopicPassages {

namespace {

constexpr qsizetype shortestTopicWord = 4;
constexpr qsizetype stemLength = 6;
constexpr qsizetype shortestParagraph = 41;
constexpr qsizetype numberBefore = 40;
constexpr qsizetype numberAfter = 60;
constexpr qsizetype passageBefore = 160;
constexpr qsizetype passageAfter = 240;
constexpr int numberBonus = 2;
constexpr qsizetype maxPassages = 2;

// Goes by the Unicode numeric type, so a fraction such as "½" counts as well as plain digits.
bool isNumeric(char32_t c) {
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isAlphabetic(char32_t c) {
    return u_isUAlphabetic(UChar32(c));
}

// A short stem also matches related forms: "Einwohnerzahl" becomes "einwoh", which is found in
// "Einwohner" too. Words under four characters are dropped, so a topic made only of such words
// gives no stems.
QStringList stemsOf(const QString& topic) {
    QStringList stems;
    for (const QString& word : MessageText::wordsOf(TextFold::lower(topic), isAlphabetic)) {
        if (Graphemes::count(word) >= shortestTopicWord)
            stems.append(Graphemes::prefix(word, stemLength));
    }
    const bool population = std::any_of(stems.begin(), stems.end(), [](const QString& stem) {
        return stem.startsWith(u"einwoh"_s) || stem.startsWith(u"bevölk"_s) || stem.startsWith(u"bevolk"_s);
    });
    // Either German word for population brings in both stems, so the topic "Bevölkerung" also
    // finds a paragraph that speaks of "Einwohner".
    if (population)
        stems += {u"einwoh"_s, u"bevölk"_s};
    return stems;
}

qsizetype score(const QString& paragraph, const QStringList& stems) {
    const QString lower = TextFold::lower(paragraph);
    qsizetype total = 0;
    for (const QString& stem : stems)
        total += MessageText::occurrences(lower, stem);
    // One hit plus a number scores 3 and beats two hits without one, but a number without a hit
    // stays at 0 and the paragraph is dropped.
    return total > 0 && MessageText::anyCodePoint(paragraph, isNumeric) ? total + numberBonus : total;
}

bool stemBeginsAt(const QStringList& clusters, qsizetype position, const QStringList& stem) {
    // std::equal gets no end for clusters, so this check keeps it from reading past the list.
    if (position + stem.size() > clusters.size())
        return false;
    return std::equal(stem.begin(), stem.end(), clusters.begin() + position);
}

bool numberNear(const QStringList& characters, qsizetype position) {
    const qsizetype from = std::clamp<qsizetype>(position - numberBefore, 0, characters.size());
    const qsizetype to = std::clamp<qsizetype>(position + numberAfter, 0, characters.size());
    return MessageText::anyCodePoint(characters.mid(from, to - from).join(QString()), isNumeric);
}

// The first occurrence of a stem with a number nearby, else the first occurrence at all.
qsizetype centreOf(const QStringList& characters, const QStringList& lowerCharacters, const QStringList& stems) {
    std::optional<qsizetype> firstOccurrence;
    // Each stem is tried over the whole paragraph before the next, so a hit of the first stem near
    // a number wins over an earlier hit of the second.
    for (const QString& stem : stems) {
        const QStringList stemCharacters = GraphemeBoundaries::clusters(stem);
        for (qsizetype p = 0; p < lowerCharacters.size(); ++p) {
            if (!stemBeginsAt(lowerCharacters, p, stemCharacters))
                continue;
            if (numberNear(characters, p))
                return p;
            firstOccurrence = firstOccurrence.value_or(p);
        }
    }
    return firstOccurrence.value_or(0);
}

QString passageOf(const QString& paragraph, const QStringList& stems) {
    const QStringList characters = GraphemeBoundaries::clusters(paragraph);
    const qsizetype centre = centreOf(characters, GraphemeBoundaries::clusters(TextFold::lower(paragraph)), stems);
    // A hit at 500 in a paragraph of 1000 characters gives 340 to 740, with an ellipsis on both
    // sides.
    const qsizetype from = std::clamp<qsizetype>(centre - passageBefore, 0, characters.size());
    const qsizetype to = std::clamp<qsizetype>(centre + passageAfter, from, characters.size());
    const QString ellipsis = u"…"_s;
    return (from > 0 ? ellipsis : QString()) + characters.mid(from, to - from).join(QString()) +
           (to < characters.size() ? ellipsis : QString());
}

}

QStringList passages(const QString& text, const QString& topic) {
    const QStringList stems = stemsOf(topic);
    if (stems.isEmpty())
        return {};
    struct Scored {
        QString paragraph;
        qsizetype score;
    };
    QList<Scored> scored;
    for (const QString& paragraph : text.split(u'\n')) {
        if (Graphemes::count(paragraph) < shortestParagraph || paragraph.startsWith(u"=="_s))
            continue;
        if (const qsizetype s = score(paragraph, stems); s > 0)
            scored.append({paragraph, s});
    }
    // The sort is stable, so paragraphs with equal scores keep their order in the text.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    QStringList result;
    for (qsizetype i = 0; i < std::min(scored.size(), maxPassages); ++i)
        result.append(passageOf(scored[i].paragraph, stems));
    return result;
}

}
