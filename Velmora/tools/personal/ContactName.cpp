#include "tools/personal/ContactName.h"

#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <QSet>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace ContactName {

namespace {

// The words of a text as typed: letters, with a hyphen or an apostrophe inside a word.
QStringList wordsOf(const QString& text) {
    QStringList words;
    QString word;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(u' ');
        const bool joins = (c == u'-' || c == u'\'') && !word.isEmpty() && i + 1 < text.size() && text.at(i + 1).isLetter();
        if (c.isLetter() || c.isMark() || joins) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    return words;
}

QString folded(const QString& word) {
    return TextFold::foldUmlautSpellings(word);
}

// The folded words of a contact's names, hyphenated names also by their parts.
QSet<QString> nameWords(const Contact& contact) {
    QSet<QString> found;
    for (const QString& field : {contact.givenName, contact.middleName, contact.familyName, contact.nickname,
                                 contact.organizationName})
        for (const QString& word : wordsOf(field)) {
            found.insert(folded(word));
            for (const QString& part : word.split(u'-', Qt::SkipEmptyParts))
                found.insert(folded(part));
        }
    return found;
}

QString capitalised(const QStringList& words) {
    QStringList shown;
    for (const QString& word : words)
        shown.append(TextFold::upper(Graphemes::prefix(word, 1)) + Graphemes::dropFirst(word, 1));
    return shown.join(u' ');
}

struct Run {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Every longest run of words that names one contact, left to right.
QList<Run> namingRuns(const QStringList& words, const QList<Contact>& contacts) {
    QList<QSet<QString>> names;
    for (const Contact& contact : contacts)
        names.append(nameWords(contact));
    QStringList keys;
    for (const QString& word : words)
        keys.append(folded(word));
    const auto names1 = [&](qsizetype start, qsizetype length) {
        return std::any_of(names.begin(), names.end(), [&](const QSet<QString>& known) {
            for (qsizetype i = start; i < start + length; ++i)
                if (!known.contains(keys.at(i)))
                    return false;
            return true;
        });
    };
    QList<Run> runs;
    for (qsizetype start = 0; start < words.size();) {
        qsizetype length = 0;
        while (start + length < words.size() && names1(start, length + 1))
            ++length;
        if (length > 0)
            runs.append(Run{start, length});
        start += std::max<qsizetype>(length, 1);
    }
    return runs;
}

const QSet<QString>& functionWords(Lang language) {
    static const std::array<QSet<QString>, 3> words{
        QSet<QString>{u"bitte"_s, u"mal"_s, u"doch"_s, u"eben"_s, u"kurz"_s, u"schnell"_s, u"noch"_s, u"gleich"_s,
                      u"der"_s, u"die"_s, u"das"_s, u"den"_s, u"dem"_s, u"des"_s, u"ein"_s, u"eine"_s, u"einen"_s,
                      u"mein"_s, u"meine"_s, u"meinen"_s, u"meinem"_s, u"meiner"_s, u"unser"_s, u"unsere"_s,
                      u"unseren"_s, u"an"_s, u"am"_s, u"um"_s, u"im"_s, u"und"_s, u"wegen"_s, u"zurück"_s, u"mir"_s,
                      u"uns"_s, u"einfach"_s, u"nochmal"_s, u"wieder"_s, u"jetzt"_s, u"heute"_s, u"morgen"_s,
                      u"übermorgen"_s, u"abend"_s, u"abends"_s, u"früh"_s, u"mittag"_s, u"später"_s, u"nachher"_s,
                      u"montag"_s, u"dienstag"_s, u"mittwoch"_s, u"donnerstag"_s, u"freitag"_s, u"samstag"_s,
                      u"sonntag"_s, u"uhr"_s, u"danke"_s},
        QSet<QString>{u"please"_s, u"pls"_s, u"the"_s, u"my"_s, u"our"_s, u"a"_s, u"an"_s, u"and"_s, u"about"_s,
                      u"at"_s, u"on"_s, u"in"_s, u"back"_s, u"again"_s, u"up"_s, u"now"_s, u"later"_s, u"today"_s,
                      u"tomorrow"_s, u"tonight"_s, u"this"_s, u"morning"_s, u"afternoon"_s, u"evening"_s,
                      u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s, u"friday"_s, u"saturday"_s,
                      u"sunday"_s, u"quickly"_s, u"asap"_s, u"thanks"_s},
        QSet<QString>{u"snälla"_s, u"tack"_s, u"till"_s, u"upp"_s, u"min"_s, u"mitt"_s, u"mina"_s, u"vår"_s,
                      u"om"_s, u"i"_s, u"på"_s, u"och"_s, u"nu"_s, u"sen"_s, u"senare"_s, u"igen"_s, u"direkt"_s,
                      u"idag"_s, u"imorgon"_s, u"ikväll"_s, u"dag"_s, u"morgon"_s, u"kväll"_s, u"måndag"_s,
                      u"tisdag"_s, u"onsdag"_s, u"torsdag"_s, u"fredag"_s, u"lördag"_s, u"söndag"_s},
    };
    return words.at(size_t(language.index()));
}

bool isFunctionWord(const QString& word, std::optional<Lang> language) {
    const QString lowered = TextFold::lower(word);
    if (language)
        return functionWords(*language).contains(lowered);
    return std::any_of(Lang::allCases.begin(), Lang::allCases.end(),
                       [&](Lang each) { return functionWords(each).contains(lowered); });
}

}

std::optional<QString> inContacts(const QString& phrase, const QList<Contact>& contacts) {
    const QStringList words = wordsOf(phrase);
    std::optional<Run> longest;
    for (const Run& run : namingRuns(words, contacts))
        if (!longest || run.length > longest->length)
            longest = run;
    if (!longest)
        return std::nullopt;
    return capitalised(words.mid(longest->start, longest->length));
}

std::optional<QString> lastNamedIn(const QString& text, const QList<Contact>& contacts) {
    const QStringList words = wordsOf(text);
    const QList<Run> runs = namingRuns(words, contacts);
    if (runs.isEmpty())
        return std::nullopt;
    return capitalised(words.mid(runs.last().start, runs.last().length));
}

QString withoutFunctionWords(const QString& phrase, std::optional<Lang> language) {
    QStringList kept;
    for (const QString& word : wordsOf(phrase))
        if (!isFunctionWord(word, language))
            kept.append(word);
    return kept.isEmpty() ? phrase : capitalised(kept);
}

bool isPronoun(const QString& phrase) {
    static const QSet<QString> pronouns{u"sie"_s, u"ihn"_s, u"ihm"_s, u"ihr"_s, u"ihnen"_s, u"her"_s, u"him"_s,
                                        u"them"_s, u"henne"_s, u"honom"_s, u"dem"_s};
    return pronouns.contains(TextFold::lower(phrase.trimmed()));
}

}
