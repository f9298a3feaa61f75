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

// The user as a statement's subject or owner ("Der Nutzer", "des Nutzers", "the user's"):
// condensing must not give the user what someone else has, nor the other way round.
const QSet<QString>& userWords() {
    static const QSet<QString> words{u"nutzer"_s, u"nutzerin"_s, u"nutzers"_s, u"user"_s, u"users"_s,
                                     u"användaren"_s, u"användarens"_s};
    return words;
}
bool isUserWord(const QString& lowered) {
    return userWords().contains(lowered);
}

// Two-letter words that are no name, though a sentence may begin with them.
const QSet<QString>& shortWords() {
    static const QSet<QString> words{
        u"er"_s, u"es"_s, u"im"_s, u"am"_s, u"an"_s, u"in"_s, u"um"_s, u"zu"_s, u"ab"_s, u"so"_s, u"da"_s, u"du"_s,
        u"wo"_s, u"ob"_s, u"ja"_s, u"je"_s, u"he"_s, u"it"_s, u"is"_s, u"at"_s, u"on"_s, u"to"_s, u"of"_s,
        u"by"_s, u"we"_s, u"my"_s, u"me"_s, u"us"_s, u"as"_s, u"be"_s, u"do"_s, u"if"_s, u"or"_s, u"up"_s,
        u"no"_s, u"go"_s, u"mr"_s, u"ms"_s, u"dr"_s, u"är"_s, u"en"_s, u"på"_s, u"av"_s, u"om"_s, u"nu"_s,
        u"så"_s, u"då"_s, u"vi"_s, u"ni"_s, u"de"_s, u"ej"_s, u"än"_s, u"ur"_s, u"åt"_s, u"ut"_s, u"et"_s};
    return words;
}

// One statement: its words as written, and whether it is negated.
struct Clause {
    QStringList words;
    bool negated = false;
    // A statement that goes on after naming its subject ("Der Nutzer heißt Tom und wohnt in
    // Köln") may be read with the name as its subject: the words so read.
    QStringList byName;
};

// "don't", "isn't", "doesn’t" are negations; the apostrophe splits no other word apart.
bool isNegation(const QString& lowered) {
    return negations().contains(lowered) || lowered.endsWith(u"n't"_s) || lowered.endsWith(u"n\u2019t"_s);
}

QString withoutApostrophe(const QString& word) {
    const qsizetype at = std::max(word.indexOf(u'\''), word.indexOf(u'\u2019'));
    return at < 0 ? word : word.left(at);
}

// A number, a word of three letters or more other than a function word or a negation, or a
// name of two ("Bo", "Li").
bool carriesFact(const QString& word) {
    const QString lowered = TextFold::lower(word);
    if (lowered.size() == 2 && !isNumber(lowered))
        return word.front().isUpper() && word[1].isLower() && !shortWords().contains(lowered);
    return isNumber(lowered) || (lowered.size() >= 3 && !functionWords().contains(lowered) && !isNegation(lowered));
}

// What ended the statement before a clause: it tells whose the clause is when it names no one.
enum class Join { none, conjunction, comma, colon, sentence };

// A sentence ends at a mark followed by a space, but "3. Mai" keeps its day.
std::optional<Join> statementEnd(const QString& text, qsizetype i) {
    const QChar c = text[i];
    if (c == u',' || c == u';')
        return Join::comma;
    if (c == u':')
        return Join::colon;
    if (c == u'\n')
        return Join::none;
    if (c != u'.' && c != u'!' && c != u'?')
        return std::nullopt;
    const bool followedBySpace = i + 1 >= text.size() || text[i + 1].isSpace();
    return followedBySpace && !(c == u'.' && i > 0 && text[i - 1].isDigit()) ? std::optional(Join::sentence)
                                                                           : std::nullopt;
}

// Words that open a noun of the statement's own ("die Katze", "the dog", "seine Frau"), unless
// a number or an adjective follows, as after a relative "die".
const QSet<QString>& determiners() {
    static const QSet<QString> words{
        u"der"_s,   u"die"_s,  u"das"_s,  u"den"_s,  u"dem"_s,   u"des"_s,   u"ein"_s,    u"eine"_s,  u"einen"_s,
        u"sein"_s,  u"seine"_s, u"ihr"_s, u"ihre"_s, u"the"_s,   u"a"_s,     u"an"_s,     u"his"_s,   u"her"_s,
        u"their"_s, u"en"_s,   u"ett"_s,  u"hans"_s, u"hennes"_s, u"deras"_s, u"of"_s};
    return words;
}

// Words that begin a relative clause: its subject is the noun before it.
const QSet<QString>& relativeOpenings() {
    static const QSet<QString> words{u"der"_s,   u"die"_s,  u"das"_s, u"welche"_s, u"welcher"_s, u"welches"_s,
                                     u"who"_s,   u"which"_s, u"that"_s, u"som"_s};
    return words;
}

// The words naming whom a statement is about: its names, determiners and the user up to the
// first other word ("Die Tochter des Nutzers", "Anna", "The user").
QStringList subjectOf(const QStringList& words) {
    QStringList subject;
    for (const QString& word : words) {
        const QString lowered = TextFold::lower(word);
        if (!word.front().isUpper() && !determiners().contains(lowered) && !isUserWord(lowered))
            break;
        subject.append(word);
    }
    return subject;
}

// The noun a relative clause refers to: the last word of the statement before that carries a fact.
QStringList antecedentOf(const QStringList& words) {
    for (auto word = words.crbegin(); word != words.crend(); ++word) {
        if (carriesFact(*word))
            return {*word};
    }
    return {};
}

// Whom a clause that names no one is about: a verb, a pronoun or a number first ("und ist
// 41", "and is 7", "och är 3 år") goes on with the statement's subject; a relative clause
// ("…, som är 3 år") is about the noun it follows. Empty when the clause names its own subject.
QStringList carriedInto(const QStringList& words, const Clause& before, const QStringList& statementSubject, Join join) {
    const QString first = TextFold::lower(words.front());
    const bool nextOwnNoun = words.size() > 1 && (words[1].front().isUpper() || isUserWord(TextFold::lower(words[1])));
    if (words.front().front().isUpper() || isUserWord(first) || (determiners().contains(first) && nextOwnNoun))
        return {};
    if (relativeOpenings().contains(first) && join == Join::comma)
        return antecedentOf(before.words);
    return statementSubject;
}

// Words that give the subject its name: what is said next may be said of the name.
const QSet<QString>& namingWords() {
    static const QSet<QString> words{u"heißt"_s, u"heißen"_s, u"hieß"_s, u"called"_s, u"named"_s, u"heter"_s, u"hette"_s};
    return words;
}

// The name the statement gives its own subject ("heißt Tom", "is called Mia"), unless a
// relative clause or "namens" names another noun ("har en hund som heter Sixten").
QStringList nameGivenIn(const QStringList& words) {
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const QString lowered = TextFold::lower(words[i]);
        const bool relative = relativeOpenings().contains(lowered) && !determiners().contains(lowered);
        if (relative || lowered == u"namens"_s)
            return {};
        if (namingWords().contains(lowered) && words[i + 1].front().isUpper())
            return {words[i + 1]};
    }
    return {};
}

// Longest label before a colon that is the subject of what follows ("Nutzer:", "Allergic to:").
constexpr qsizetype longestLabel = 3;

bool startsStatement(Join join) {
    return join == Join::none || join == Join::sentence;
}

QList<Clause> clausesOf(const QStringList& lines) {
    QList<Clause> clauses;
    for (const QString& line : lines) {
        qsizetype start = 0;
        std::optional<Clause> before;
        Join join = Join::none;
        QStringList statementSubject;
        // A subject alone before "und"/"and"/"och" ("Anna und Ben sind …") is the next clause's too.
        QStringList sharedSubject;
        const auto finish = [&](Clause clause, Join next) {
            if (clause.words.isEmpty())
                return;
            if (join == Join::colon && before && before->words.size() <= longestLabel) {
                statementSubject = before->words;
                clause.words = before->words + clause.words;
            } else if (!startsStatement(join) && before) {
                const QStringList carried = carriedInto(clause.words, *before, statementSubject, join);
                if (const QStringList name = nameGivenIn(before->words); !carried.isEmpty() && !name.isEmpty())
                    clause.byName = name + clause.words;
                clause.words = carried + clause.words;
            }
            if (!sharedSubject.isEmpty()) {
                // Said of each subject on its own: "Mia und Ben sind …" ties nothing between Mia and Ben.
                statementSubject = subjectOf(clause.words);
                Clause shared = clause;
                shared.words = std::exchange(sharedSubject, {}) + clause.words.mid(statementSubject.size());
                clauses.append(shared);
            } else if (startsStatement(join)) {
                statementSubject = subjectOf(clause.words);
                if (next == Join::conjunction && statementSubject.size() == clause.words.size())
                    sharedSubject = clause.words;
            }
            clauses.append(clause);
            before = clause;
            join = next;
        };
        for (qsizetype i = 0; i <= line.size(); ++i) {
            const std::optional<Join> end = i < line.size() ? statementEnd(line, i) : std::optional(Join::none);
            if (!end)
                continue;
            Clause clause;
            for (const QString& word : MessageText::wordsOf(line.mid(start, i - start), isWordCharacter)) {
                const QString lowered = TextFold::lower(word);
                if (conjunctions().contains(lowered)) {
                    finish(std::exchange(clause, Clause{}), Join::conjunction);
                    continue;
                }
                clause.negated = clause.negated || isNegation(lowered);
                if (const QString kept = withoutApostrophe(word); !kept.isEmpty())
                    clause.words.append(kept);
            }
            finish(clause, *end);
            start = i + 1;
        }
    }
    return clauses;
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
            if (carriesFact(word))
                words.append(TextFold::lower(word));
        }
    }
    return words;
}

bool allFound(const QStringList& words, const QStringList& in) {
    return std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return containsWord(in, word); });
}

const QString theUser = u"\u0001user"_s;

bool sameToken(const QString& a, const QString& b) {
    return a == theUser || b == theUser ? a == b : sameWord(a, b);
}

// What a statement ties together: its fact-carrying words, and the user when it names them.
QStringList tiedTokens(const QStringList& words) {
    QStringList tokens = factWords({Clause{words}});
    const bool namesTheUser = std::any_of(words.cbegin(), words.cend(), [](const QString& word) {
        return isUserWord(TextFold::lower(word));
    });
    if (namesTheUser)
        tokens.append(theUser);
    return tokens;
}

// The ways a statement can be read: of its subject, and of the name it was given.
QList<QStringList> readingsOf(const Clause& clause) {
    return clause.byName.isEmpty() ? QList<QStringList>{clause.words} : QList<QStringList>{clause.words, clause.byName};
}

bool holdsToken(const QStringList& tokens, const QString& token) {
    return std::any_of(tokens.cbegin(), tokens.cend(), [&](const QString& other) { return sameToken(token, other); });
}

// Who has what: every two things a condensed statement ties together (a subject and its
// object, an amount, a day or a time) stand together in one statement of the notes. Swapped
// objects ("allergisch gegen Ibuprofen, nimmt Penicillin"), towns, amounts and days fail.
bool keepsWhoHasWhat(const QList<Clause>& notes, const QList<Clause>& condensed) {
    QList<QStringList> noteTokens;
    for (const Clause& clause : notes) {
        for (const QStringList& reading : readingsOf(clause))
            noteTokens.append(tiedTokens(reading));
    }
    const auto tiedInNotes = [&](const QStringList& reading) {
        const QStringList tokens = tiedTokens(reading);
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
    };
    return std::all_of(condensed.cbegin(), condensed.cend(), [&](const Clause& clause) {
        const QList<QStringList> readings = readingsOf(clause);
        return std::any_of(readings.cbegin(), readings.cend(), tiedInNotes);
    });
}

// The names (capitalised words) among the words: a person, a pet, a place, or a noun such as "Jahre".
QStringList namesAmong(const QStringList& words) {
    QStringList names;
    for (const QString& word : words) {
        if (startsUpperCase(word) && carriesFact(word))
            names.append(TextFold::lower(word));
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
                const QStringList names = namesAmong(line.words + line.byName);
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
