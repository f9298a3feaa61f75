/*
 * Finds the person a typed phrase or sentence means and gives the name back in display form, with
 * word lists for German, English and Swedish. The text is split into words that keep their
 * positions, and two searches work on them: one cuts a name out of the phrase by skipping function
 * words, the other looks for runs of words that contacts are called by. inContacts tries the first
 * and falls back on the second, while lastNamedIn and longestNamedIn use only the second and
 * nameSaid only the first. Word positions count within the text that was split, so that same text
 * has to go along to every helper that reads between or behind words. Apart from constant word
 * lists nothing is kept between calls.
 */
#include "tools/personal/ContactName.h"

#include "platform/contacts/NameWords.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <QSet>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace ContactName {

namespace {

using NameWords::Word;

const QSet<QString>& functionWords(Lang language) {
    // The sets stand in the order of Lang's index, and a language without a set here makes at()
    // fail. Entries are in lower case because the lookup folds the word first.
    static const std::array<QSet<QString>, 3> words{
        QSet<QString>{u"bitte"_s, u"mal"_s, u"doch"_s, u"eben"_s, u"kurz"_s, u"schnell"_s, u"noch"_s, u"gleich"_s,
                      u"der"_s, u"die"_s, u"das"_s, u"den"_s, u"dem"_s, u"des"_s, u"ein"_s, u"eine"_s, u"einen"_s,
                      u"mein"_s, u"meine"_s, u"meinen"_s, u"meinem"_s, u"meiner"_s, u"unser"_s, u"unsere"_s,
                      u"unseren"_s, u"an"_s, u"am"_s, u"um"_s, u"im"_s, u"und"_s, u"wegen"_s, u"zurück"_s, u"mir"_s,
                      u"uns"_s, u"einfach"_s, u"nochmal"_s, u"wieder"_s, u"jetzt"_s, u"heute"_s, u"morgen"_s,
                      u"übermorgen"_s, u"abend"_s, u"abends"_s, u"früh"_s, u"mittag"_s, u"später"_s, u"nachher"_s,
                      u"montag"_s, u"dienstag"_s, u"mittwoch"_s, u"donnerstag"_s, u"freitag"_s, u"samstag"_s,
                      u"sonntag"_s, u"uhr"_s, u"danke"_s, u"nach"_s, u"vor"_s, u"zum"_s, u"zur"_s, u"bei"_s,
                      u"beim"_s, u"mit"_s, u"für"_s, u"von"_s, u"über"_s, u"bis"_s, u"dass"_s, u"ob"_s, u"wenn"_s,
                      u"falls"_s, u"sofort"_s, u"bald"_s, u"lieber"_s, u"besser"_s, u"stattdessen"_s,
                      u"auf"_s, u"per"_s},
        QSet<QString>{u"please"_s, u"pls"_s, u"the"_s, u"my"_s, u"our"_s, u"a"_s, u"an"_s, u"and"_s, u"about"_s,
                      u"at"_s, u"on"_s, u"in"_s, u"back"_s, u"again"_s, u"up"_s, u"now"_s, u"later"_s, u"today"_s,
                      u"tomorrow"_s, u"tonight"_s, u"this"_s, u"morning"_s, u"afternoon"_s, u"evening"_s,
                      u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s, u"friday"_s, u"saturday"_s,
                      u"sunday"_s, u"quickly"_s, u"asap"_s, u"thanks"_s, u"to"_s, u"for"_s, u"with"_s, u"from"_s,
                      u"after"_s, u"before"_s, u"that"_s, u"if"_s, u"when"_s, u"maybe"_s, u"soon"_s, u"right"_s,
                      u"instead"_s, u"rather"_s},
        QSet<QString>{u"snälla"_s, u"tack"_s, u"till"_s, u"upp"_s, u"min"_s, u"mitt"_s, u"mina"_s, u"vår"_s,
                      u"om"_s, u"i"_s, u"på"_s, u"och"_s, u"nu"_s, u"sen"_s, u"senare"_s, u"igen"_s, u"direkt"_s,
                      u"idag"_s, u"imorgon"_s, u"ikväll"_s, u"dag"_s, u"morgon"_s, u"kväll"_s, u"måndag"_s,
                      u"tisdag"_s, u"onsdag"_s, u"torsdag"_s, u"fredag"_s, u"lördag"_s, u"söndag"_s, u"för"_s,
                      u"med"_s, u"efter"_s, u"innan"_s, u"från"_s, u"att"_s, u"snart"_s, u"när"_s, u"hellre"_s,
                      u"istället"_s},
    };
    return words.at(size_t(language.index()));
}

// Without a language, a word counts as soon as one of the lists has it. "Till" can be a name in a
// German phrase, but is a function word when the language is unknown, because the Swedish list has
// "till".
bool isFunctionWord(const QString& word, std::optional<Lang> language) {
    const QString lowered = TextFold::lower(word);
    if (language)
        return functionWords(*language).contains(lowered);
    return std::any_of(Lang::allCases.begin(), Lang::allCases.end(),
                       [&](Lang each) { return functionWords(each).contains(lowered); });
}

// How a person is addressed, not what the card calls them.
bool isTitle(const QString& word) {
    // Entries have no full stop: adjacent() and shown() look for it in the text right behind the
    // word.
    static const QSet<QString> titles{u"dr"_s,   u"prof"_s,  u"mr"_s,   u"mrs"_s, u"ms"_s,
                                      u"miss"_s, u"herr"_s,  u"herrn"_s, u"frau"_s, u"fru"_s, u"fröken"_s};
    return titles.contains(TextFold::lower(word));
}

bool isSpeakerOrListenerWord(const QString& word) {
    static const QSet<QString> persons{u"ich"_s, u"mich"_s, u"mir"_s, u"du"_s, u"dich"_s, u"dir"_s, u"wir"_s, u"uns"_s,
                                       u"euch"_s, u"i"_s, u"me"_s, u"myself"_s, u"you"_s, u"yourself"_s, u"we"_s,
                                       u"us"_s, u"jag"_s, u"mig"_s, u"mej"_s, u"dig"_s, u"dej"_s, u"vi"_s, u"oss"_s,
                                       u"ni"_s};
    return persons.contains(TextFold::lower(word));
}

// Two words of one name: only white space between them, or the full stop of a title ("Dr. Weiß").
bool adjacent(const Word& first, const Word& second, const QString& text) {
    // A comma or any other sign left after trimming separates the words, so "Anna, Berg" is not
    // one name. "Anna. Berg" is not either, because only a title may be followed by a full stop.
    const QString between = TextFold::trimmedWhitespace(text.mid(first.end, second.start - first.end));
    return between.isEmpty() || (between == u"."_s && isTitle(first.text));
}

bool typedWithCapital(const Word& word) {
    // The word must not be empty, since its first character is read unchecked.
    return word.text.at(0).isUpper();
}

// The words as a name is shown: each with a capital, a title with its full stop.
QString shown(const QList<Word>& words, const QString& text) {
    QStringList shownWords;
    for (const Word& word : words) {
        const bool stop = isTitle(word.text) && word.end < text.size() && text.at(word.end) == u'.';
        // Only the first grapheme is changed: "anna" becomes "Anna", and "McDonald" keeps its
        // inner capital.
        shownWords.append(TextFold::upper(Graphemes::prefix(word.text, 1)) + Graphemes::dropFirst(word.text, 1)
                          + (stop ? u"."_s : QString()));
    }
    return shownWords.join(u' ');
}

// The contacts every given word is a name of.
QList<QSet<QString>> namesOfAll(const QList<Word>& words, const QList<QSet<QString>>& names) {
    // The name sets are returned whole, so that inContacts can check afterwards whether a fitting
    // card also has the title.
    QList<QSet<QString>> found;
    for (const QSet<QString>& known : names)
        if (NameWords::callsBy(known, words))
            found.append(known);
    return found;
}

QList<QSet<QString>> namesOf(const QList<Contact>& contacts) {
    QList<QSet<QString>> names;
    for (const Contact& contact : contacts)
        names.append(NameWords::of(contact));
    return names;
}

bool saysNoName(const QList<Word>& words, std::optional<Lang> language) {
    return std::all_of(words.begin(), words.end(),
                       [&](const Word& word) { return isFunctionWord(word.text, language) || isTitle(word.text); });
}

// The first run of words that are no function words.
QList<Word> saidRun(const QList<Word>& words, std::optional<Lang> language) {
    QList<Word> run;
    for (const Word& word : words) {
        // Function words before the name are skipped, and the first one after it ends the run: the
        // German "bitte Anna Berg an" gives "Anna Berg". Titles are no function words and stay in.
        if (!isFunctionWord(word.text, language))
            run.append(word);
        else if (!run.isEmpty())
            break;
    }
    // A run of titles alone names nobody, and one that starts with "mich" or "me" means a person
    // in the chat. Any other run therefore has at least one word that is not a title.
    if (run.isEmpty() || saysNoName(run, language) || isSpeakerOrListenerWord(run.first().text))
        return {};
    return run;
}

// A word that goes on a name said before or after it: typed with a capital, and no function
// word or title.
bool continuesName(const Word& word) {
    // All languages' function words are ruled out here, because the search through a whole text is
    // not told its language.
    return typedWithCapital(word) && !isFunctionWord(word.text, std::nullopt) && !isTitle(word.text);
}

// The first word of a sentence has a capital whatever it is.
bool opensSentence(const QList<Word>& words, qsizetype index, const QString& text) {
    if (index == 0)
        return true;
    const qsizetype from = words.at(index - 1).end;
    static const QString ends = u".!?:;\n"_s;
    const QString between = text.mid(from, words.at(index).start - from);
    return std::any_of(between.begin(), between.end(), [](QChar c) { return ends.contains(c); });
}

// Runs of adjacent words that name one contact by all the name said there, left to right: a
// run with a further name word typed right before or after it is someone else's name.
QList<QList<Word>> namedRuns(const QString& text, const QList<Contact>& contacts) {
    const QList<QSet<QString>> names = namesOf(contacts);
    const QList<Word> words = NameWords::split(text);
    QList<QList<Word>> runs;
    for (qsizetype start = 0; start < words.size();) {
        qsizetype length = 0;
        // Grows the run one word at a time, as long as one single contact is called by all of its
        // words.
        while (start + length < words.size()
               && (length == 0 || adjacent(words.at(start + length - 1), words.at(start + length), text))
               && !namesOfAll(words.mid(start, length + 1), names).isEmpty())
            ++length;
        const QList<Word> run = words.mid(start, length);
        const qsizetype next = start + length;
        // With only Anna Berg in the contacts, "Anna Schmidt" matches just "Anna", and the capital
        // of "Schmidt" shows that someone else is meant.
        const bool longerAfter = length > 0 && next < words.size() && adjacent(words.at(next - 1), words.at(next), text)
                                 && continuesName(words.at(next));
        // In "please ask Peter Berg", "Peter" rules out a contact known only as Berg. In "Call
        // Berg", "Call" has its capital from opening the sentence and does not count.
        const bool longerBefore = length > 0 && start > 0 && adjacent(words.at(start - 1), words.at(start), text)
                                  && continuesName(words.at(start - 1)) && !opensSentence(words, start - 1, text);
        if (length > 0 && !longerAfter && !longerBefore && !saysNoName(run, std::nullopt))
            runs.append(run);
        // Steps over the whole run, even a rejected one, so runs never overlap; the minimum of one
        // keeps the loop moving when nothing matched.
        start += std::max<qsizetype>(length, 1);
    }
    return runs;
}

}

std::optional<QString> inContacts(const QString& phrase, const QList<Contact>& contacts, std::optional<Lang> language) {
    const QList<QSet<QString>> names = namesOf(contacts);
    const QList<Word> words = NameWords::split(phrase);
    if (words.isEmpty())
        return std::nullopt;
    // The whole phrase comes first because a name may contain a function word: for a contact Till
    // Berg, a Swedish phrase "Till Berg" would otherwise lose its "Till".
    if (!saysNoName(words, language) && !namesOfAll(words, names).isEmpty())
        return shown(words, phrase);
    const QList<Word> run = saidRun(words, language);
    // Titles are left out of the match, so "Herr Berg" finds a contact whose card has no "Herr".
    QList<Word> named;
    for (const Word& word : run)
        if (!isTitle(word.text))
            named.append(word);
    const QList<QSet<QString>> fitting = namesOfAll(named, names);
    if (run.isEmpty())
        return std::nullopt;
    // "Anna auf dem Handy", "Anna on her mobile": the words after a name that name no one are no
    // part of it. The name still starts where the name said starts ("Anna Berg" is no Berg).
    if (fitting.isEmpty()) {
        // For "Anna mobile", no contact has both words, but the run "Anna" does match, and the
        // lower-case "mobile" does not go on the name. It starts where the said name starts, so
        // the answer is "Anna".
        const QList<QList<Word>> runs = namedRuns(phrase, contacts);
        if (runs.isEmpty() || named.isEmpty() || runs.first().first().start != named.first().start)
            return std::nullopt;
        return shown(runs.first(), phrase);
    }
    // A title stays where the card has it ("Dr. Weiß" of "Zahnarzt Dr. Weiß").
    QList<Word> kept;
    // "Herr Berg" is shown as "Berg" unless one of the fitting contacts has "Herr" among its
    // names.
    for (const Word& word : run)
        if (!isTitle(word.text) || std::any_of(fitting.begin(), fitting.end(), [&](const QSet<QString>& known) {
                return known.contains(NameWords::key(word.text));
            }))
            kept.append(word);
    return shown(kept, phrase);
}

std::optional<QString> lastNamedIn(const QString& text, const QList<Contact>& contacts) {
    const QList<QList<Word>> runs = namedRuns(text, contacts);
    if (runs.isEmpty())
        return std::nullopt;
    // Runs come in text order, so the last one is the person named latest.
    return shown(runs.last(), text);
}

std::optional<QString> longestNamedIn(const QString& text, const QList<Contact>& contacts) {
    const QList<QList<Word>> runs = namedRuns(text, contacts);
    // Length is counted in words, not letters, and of equally long runs the first wins. Without
    // runs the result is end(), which must be checked before it is read.
    const auto longest = std::max_element(runs.begin(), runs.end(), [](const QList<Word>& a, const QList<Word>& b) {
        return a.size() < b.size();
    });
    if (longest == runs.end())
        return std::nullopt;
    return shown(*longest, text);
}

std::optional<QString> nameSaid(const QString& phrase, std::optional<Lang> language) {
    // No contacts are consulted, so an unknown person's name comes back too, with its title:
    // "bitte Frau Berg an" gives "Frau Berg".
    const QList<Word> run = saidRun(NameWords::split(phrase), language);
    if (run.isEmpty())
        return std::nullopt;
    return shown(run, phrase);
}

bool isPronoun(const QString& phrase) {
    static const QSet<QString> pronouns{u"sie"_s, u"ihn"_s, u"ihm"_s, u"ihr"_s, u"ihnen"_s, u"her"_s, u"him"_s,
                                        u"them"_s, u"henne"_s, u"honom"_s, u"dem"_s};
    // The whole phrase has to be the pronoun: "ihn" counts, "ihn an" does not.
    return pronouns.contains(TextFold::lower(phrase.trimmed()));
}

bool isSpeakerOrListener(const QString& phrase) {
    const QList<Word> words = NameWords::split(phrase);
    // The first word alone decides, so "me and Anna" counts as the speaker; a phrase without words
    // does not.
    return !words.isEmpty() && isSpeakerOrListenerWord(words.first().text);
}

}
