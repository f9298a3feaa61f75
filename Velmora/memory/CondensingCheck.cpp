#include "memory/CondensingCheck.h"

#include "engine/MessageText.h"
#include "platform/text/TextFold.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Words that carry no fact of their own: articles, pronouns, auxiliaries, prepositions,
// conjunctions and the user, in the three languages; condensing may add or drop them.
const QSet<QString>& functionWords() {
    static const QSet<QString> words{
        u"der"_s, u"die"_s, u"das"_s, u"den"_s, u"dem"_s, u"des"_s, u"ein"_s, u"eine"_s, u"einen"_s, u"einem"_s,
        u"einer"_s, u"eines"_s, u"und"_s, u"oder"_s, u"aber"_s, u"auch"_s, u"sowie"_s, u"sich"_s, u"sein"_s,
        u"seine"_s, u"seinen"_s, u"seinem"_s, u"seiner"_s, u"ihr"_s, u"ihre"_s, u"ihren"_s, u"ihrem"_s, u"ihrer"_s,
        u"ist"_s, u"sind"_s, u"war"_s, u"waren"_s, u"hat"_s, u"haben"_s, u"hatte"_s, u"wird"_s, u"werden"_s,
        u"mit"_s, u"von"_s, u"für"_s, u"bei"_s, u"aus"_s, u"nach"_s, u"zum"_s, u"zur"_s, u"vom"_s, u"beim"_s,
        u"als"_s, u"wie"_s, u"dass"_s, u"nutzer"_s, u"nutzers"_s, u"nutzerin"_s, u"sie"_s, u"ihm"_s, u"ihn"_s,
        u"beide"_s, u"beiden"_s, u"jeweils"_s, u"zudem"_s, u"außerdem"_s, u"bei"_s, u"seit"_s, u"auf"_s,
        u"über"_s, u"unter"_s, u"vor"_s, u"gegen"_s, u"namens"_s, u"since"_s, u"into"_s, u"about"_s,
        u"named"_s, u"till"_s, u"hos"_s, u"vid"_s, u"sedan"_s, u"mot"_s,
        u"the"_s, u"and"_s, u"but"_s, u"also"_s, u"user"_s, u"users"_s, u"his"_s, u"her"_s, u"hers"_s,
        u"their"_s, u"they"_s, u"them"_s, u"she"_s, u"has"_s, u"have"_s, u"had"_s, u"was"_s, u"were"_s,
        u"are"_s, u"who"_s, u"which"_s, u"with"_s, u"for"_s, u"from"_s, u"both"_s, u"whose"_s, u"does"_s,
        u"did"_s, u"doesn"_s, u"don"_s, u"didn"_s, u"isn"_s, u"aren"_s, u"wasn"_s, u"weren"_s, u"hasn"_s,
        u"haven"_s, u"can"_s, u"cannot"_s, u"won"_s, u"and"_s,
        u"användaren"_s, u"användarens"_s, u"och"_s, u"men"_s, u"också"_s, u"som"_s, u"har"_s, u"hade"_s,
        u"var"_s, u"han"_s, u"hon"_s, u"hans"_s, u"hennes"_s, u"deras"_s, u"med"_s, u"för"_s, u"från"_s,
        u"den"_s, u"det"_s, u"ett"_s, u"båda"_s};
    return words;
}

const QSet<QString>& negations() {
    static const QSet<QString> words{
        u"nicht"_s, u"kein"_s, u"keine"_s, u"keinen"_s, u"keinem"_s, u"keiner"_s, u"keines"_s, u"nie"_s,
        u"niemals"_s, u"nichts"_s, u"weder"_s, u"not"_s, u"no"_s, u"never"_s, u"none"_s, u"neither"_s,
        u"nor"_s, u"nothing"_s, u"inte"_s, u"ej"_s, u"ingen"_s, u"inget"_s, u"inga"_s, u"aldrig"_s,
        u"varken"_s};
    return words;
}

// Where one statement ends and the next begins inside a note or line.
const QSet<QString>& conjunctions() {
    static const QSet<QString> words{u"und"_s, u"sowie"_s, u"aber"_s, u"and"_s, u"but"_s, u"och"_s, u"men"_s};
    return words;
}

bool isWordCharacter(char32_t c) {
    return MessageText::isLetter(c) || QChar::isNumber(c) || c == u'\'' || c == U'\u2019';
}

bool isNumber(const QString& word) {
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
}

bool startsUpperCase(const QString& word) {
    return !word.isEmpty() && word.front().isUpper();
}

// One statement: its words as written, and whether it is negated.
struct Clause {
    QStringList words;
    bool negated = false;
};

// "don't", "isn't", "doesn’t" are negations; the apostrophe splits no other word apart.
bool isNegation(const QString& lowered) {
    return negations().contains(lowered) || lowered.endsWith(u"n't"_s) || lowered.endsWith(u"n\u2019t"_s);
}

QString withoutApostrophe(const QString& word) {
    const qsizetype at = std::max(word.indexOf(u'\''), word.indexOf(u'\u2019'));
    return at < 0 ? word : word.left(at);
}

// A sentence ends at a mark followed by a space, but "3. Mai" keeps its day.
bool endsStatement(const QString& text, qsizetype i) {
    const QChar c = text[i];
    if (c == u'\n' || c == u';' || c == u',' || c == u':')
        return true;
    if (c != u'.' && c != u'!' && c != u'?')
        return false;
    const bool followedBySpace = i + 1 >= text.size() || text[i + 1].isSpace();
    return followedBySpace && !(c == u'.' && i > 0 && text[i - 1].isDigit());
}

QList<Clause> clausesOf(const QStringList& lines) {
    QList<Clause> clauses;
    for (const QString& line : lines) {
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i < line.size() && !endsStatement(line, i))
                continue;
            Clause clause;
            for (const QString& word : MessageText::wordsOf(line.mid(start, i - start), isWordCharacter)) {
                const QString lowered = TextFold::lower(word);
                if (conjunctions().contains(lowered)) {
                    if (!clause.words.isEmpty())
                        clauses.append(std::exchange(clause, Clause{}));
                    continue;
                }
                clause.negated = clause.negated || isNegation(lowered);
                clause.words.append(withoutApostrophe(word));
            }
            if (!clause.words.isEmpty())
                clauses.append(clause);
            start = i + 1;
        }
    }
    return clauses;
}

bool carriesFact(const QString& lowered) {
    return isNumber(lowered) || (lowered.size() >= 3 && !functionWords().contains(lowered) && !isNegation(lowered));
}

// Two forms of one word ("Kind", "Kinder"; "drive", "drives"); numbers only as written.
bool sameWord(const QString& a, const QString& b) {
    if (isNumber(a) || isNumber(b))
        return a == b;
    const auto stem = [](const QString& word) { return word.left(std::max<qsizetype>(3, word.size() - 2)); };
    return b.startsWith(stem(a)) || a.startsWith(stem(b));
}

bool containsWord(const QStringList& words, const QString& word) {
    return std::any_of(words.cbegin(), words.cend(), [&](const QString& other) { return sameWord(word, other); });
}

// The fact-carrying words of the clauses, lower case; of the negated or unnegated ones only
// when `negated` says which.
QStringList factWords(const QList<Clause>& clauses, std::optional<bool> negated = std::nullopt) {
    QStringList words;
    for (const Clause& clause : clauses) {
        if (negated && clause.negated != *negated)
            continue;
        for (const QString& word : clause.words) {
            if (const QString lowered = TextFold::lower(word); carriesFact(lowered))
                words.append(lowered);
        }
    }
    return words;
}

bool allFound(const QStringList& words, const QStringList& in) {
    return std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return containsWord(in, word); });
}

// The user as a statement's subject or owner ("Der Nutzer", "des Nutzers", "the user's"):
// condensing must not give the user what someone else has, nor the other way round.
const QSet<QString>& userWords() {
    static const QSet<QString> words{u"nutzer"_s, u"nutzerin"_s, u"nutzers"_s, u"user"_s, u"users"_s,
                                     u"användaren"_s, u"användarens"_s};
    return words;
}
const QString theUser = u"\u0001user"_s;

bool sameToken(const QString& a, const QString& b) {
    return a == theUser || b == theUser ? a == b : sameWord(a, b);
}

// What a statement ties together: its fact-carrying words, and the user when it names them.
QStringList tiedTokens(const Clause& clause) {
    QStringList tokens = factWords({clause});
    const bool namesTheUser = std::any_of(clause.words.cbegin(), clause.words.cend(), [](const QString& word) {
        return userWords().contains(TextFold::lower(word));
    });
    if (namesTheUser)
        tokens.append(theUser);
    return tokens;
}

bool holdsToken(const QStringList& tokens, const QString& token) {
    return std::any_of(tokens.cbegin(), tokens.cend(), [&](const QString& other) { return sameToken(token, other); });
}

// Who has what: every two things a condensed statement ties together (a subject and its
// object, an amount, a day or a time) stand together in one statement of the notes. Swapped
// objects ("allergisch gegen Ibuprofen, nimmt Penicillin"), towns, amounts and days fail.
bool keepsWhoHasWhat(const QList<Clause>& notes, const QList<Clause>& condensed) {
    QList<QStringList> noteTokens;
    for (const Clause& clause : notes)
        noteTokens.append(tiedTokens(clause));
    return std::all_of(condensed.cbegin(), condensed.cend(), [&](const Clause& clause) {
        const QStringList tokens = tiedTokens(clause);
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            for (qsizetype j = i + 1; j < tokens.size(); ++j) {
                const bool together = std::any_of(noteTokens.cbegin(), noteTokens.cend(), [&](const QStringList& note) {
                    return holdsToken(note, tokens[i]) && holdsToken(note, tokens[j]);
                });
                if (!together)
                    return false;
            }
        }
        return true;
    });
}

// The names (capitalised words) among the words: a person, a pet, a place, or a noun such as "Jahre".
QStringList namesAmong(const QStringList& words) {
    QStringList names;
    for (const QString& word : words) {
        if (const QString lowered = TextFold::lower(word); startsUpperCase(word) && carriesFact(lowered))
            names.append(lowered);
    }
    return names;
}

// Every number of the notes stays with one of the names before it, its statement's subject:
// "Anna ist 41 Jahre alt" may become "Anna ist 41", but "Sixten är 3 år" may not lose Sixten.
bool numbersKeepTheirSubjects(const QList<Clause>& notes, const QList<Clause>& condensed) {
    return std::all_of(notes.cbegin(), notes.cend(), [&](const Clause& note) {
        for (qsizetype i = 0; i < note.words.size(); ++i) {
            const QString& number = note.words[i];
            const QStringList subjects = namesAmong(note.words.mid(0, i));
            if (!isNumber(number) || subjects.isEmpty())
                continue;
            const bool kept = std::any_of(condensed.cbegin(), condensed.cend(), [&](const Clause& line) {
                const QStringList names = namesAmong(line.words);
                return line.words.contains(number) && std::any_of(subjects.cbegin(), subjects.cend(), [&](const QString& name) {
                           return containsWord(names, name);
                       });
            });
            if (!kept)
                return false;
        }
        return true;
    });
}

// A negated statement of the notes is kept negated: some negated line shares a word with it.
bool keepsNegations(const QList<Clause>& notes, const QList<Clause>& condensed) {
    const QStringList negatedLines = factWords(condensed, true);
    return std::all_of(notes.cbegin(), notes.cend(), [&](const Clause& clause) {
        if (!clause.negated)
            return true;
        const QStringList words = factWords({clause});
        return words.isEmpty() || std::any_of(words.cbegin(), words.cend(), [&](const QString& word) {
                   return containsWord(negatedLines, word);
               });
    });
}

}

namespace CondensingCheck {

bool holds(const QStringList& notes, const QStringList& condensed) {
    const QList<Clause> before = clausesOf(notes);
    const QList<Clause> after = clausesOf(condensed);
    // Nothing new, and what is said negated or plainly is said so in the notes as well.
    const bool nothingNew = allFound(factWords(after, true), factWords(before, true))
                            && allFound(factWords(after, false), factWords(before, false));
    return nothingNew && allFound(factWords(before), factWords(after)) && keepsNegations(before, after)
           && keepsWhoHasWhat(before, after) && numbersKeepTheirSubjects(before, after);
}

}
