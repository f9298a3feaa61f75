/*
 * Looks a word up by searching the mapped word list for a line that begins with it, then judges
 * from the flags after its slash whether it joins compounds. The affix file has to be read first,
 * since it decides the encoding the word is searched in and the flags that count as compounding.
 * The public lookups differ in the letter case they ask for and in which result of entry() they
 * accept.
 */
#include "platform/spelling/HunspellDictionary.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QTextStream>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The continuation flags after the slash of an affix ("chen/xyz"), or of an entry ("Moment/EPSTm").
QStringView flagsOf(QStringView text) {
    const qsizetype slash = text.indexOf(u'/');
    return slash < 0 ? QStringView() : text.mid(slash + 1);
}

bool isCapitalised(QStringView word) {
    return !word.isEmpty() && word.front().isUpper();
}

}

HunspellDictionary::HunspellDictionary(const QString& base) : words_(base + u".dic"_s) {
    readAffixes(base + u".aff"_s);
    if (!encoding_ || !words_.open(QIODevice::ReadOnly))
        return;
    // The mapping lasts while words_ does, so mapped_ can view it without a copy.
    if (const uchar* start = words_.map(0, words_.size()))
        mapped_ = QByteArrayView(reinterpret_cast<const char*>(start), words_.size());
}

bool HunspellDictionary::isEmpty() const {
    return mapped_.isEmpty();
}

bool HunspellDictionary::listsLowercase(const QString& word) const {
    const QString lower = word.toLower();
    return !lower.isEmpty() && !isCapitalised(lower) && entry(lower) != Found::none;
}

bool HunspellDictionary::listsStandalone(const QString& word) const {
    return isCapitalised(word) && entry(word) == Found::standalone;
}

bool HunspellDictionary::listsCompounding(const QString& word) const {
    return isCapitalised(word) && entry(word) == Found::compounding;
}

// Every line that lists `word` ("Moment/EPSTm", "Tom", "Maja/AJ\tpo:name"); a word listed twice
// joins compounds when one of its entries does.
HunspellDictionary::Found HunspellDictionary::entry(const QString& word) const {
    QStringEncoder encode(*encoding_);
    // The newline ties the match to the start of a line: "Tom" is not found inside "Atom".
    const QByteArray wanted = '\n' + QByteArray(encode(word));
    Found found = Found::none;
    for (qsizetype at = mapped_.indexOf(wanted); at >= 0; at = mapped_.indexOf(wanted, at + 1)) {
        const qsizetype end = at + wanted.size();
        // The end of the list counts as a line end, so a last line without a newline still
        // matches.
        const char next = end < mapped_.size() ? mapped_[end] : '\n';
        // A longer word that only begins the same way is passed over: for "Tom", the line "Tomate"
        // goes on with "a".
        if (next != '/' && next != '\n' && next != '\r' && next != '\t' && next != ' ')
            continue;
        // Relies on the order of Found's values: a later plain entry cannot lower a compounding
        // result.
        found = std::max(found, Found::standalone);
        if (next != '/')
            continue;
        qsizetype flagsEnd = end + 1;
        while (flagsEnd < mapped_.size() && !QChar::isSpace(uchar(mapped_[flagsEnd])))
            ++flagsEnd;
        QStringDecoder decode(*encoding_);
        const QString flags = decode(mapped_.sliced(end + 1, flagsEnd - end - 1));
        if (std::any_of(flags.begin(), flags.end(), [&](QChar flag) { return compoundFlags_.contains(flag); }))
            found = Found::compounding;
    }
    return found;
}

// A flag joins compounds when the file says so (COMPOUNDBEGIN …, a COMPOUNDRULE's letters), or
// when its affixes carry such a flag on: the German "m" turns "Termin" into "-termin".
void HunspellDictionary::readAffixes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    static const QSet<QString> compoundKeys{u"COMPOUNDFLAG"_s, u"COMPOUNDBEGIN"_s, u"COMPOUNDMIDDLE"_s,
                                            u"COMPOUNDEND"_s, u"ONLYINCOMPOUND"_s, u"COMPOUNDPERMITFLAG"_s};
    QHash<QChar, QSet<QChar>> carried;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        if (parts[0] == u"SET") {
            encoding_ = QStringConverter::encodingForName(parts[1].toLatin1().constData());
        } else if (compoundKeys.contains(parts[0])) {
            compoundFlags_.insert(parts[1].front());
        } else if (parts[0] == u"COMPOUNDRULE" && !parts[1].front().isDigit()) {
            // A rule such as "A*B?" gives the flags A and B; the operators are dropped.
            for (const QChar c : parts[1])
                if (c != u'*' && c != u'?' && c != u'(' && c != u')')
                    compoundFlags_.insert(c);
        } else if ((parts[0] == u"SFX" || parts[0] == u"PFX") && parts.size() >= 4 && parts[2] != u"Y" &&
                   parts[2] != u"N") {
            // In "SFX m 0 chen/xyz ." the fourth field holds the affix, so m carries x, y and z.
            // The header line of such a block has Y or N as its third field and is kept out by the
            // condition.
            for (const QChar c : flagsOf(parts[3]))
                carried[parts[1].front()].insert(c);
        }
    }
    // Done after the whole file is read, as a compound flag may be declared below the affixes that
    // carry it. The copy keeps the test on declared flags alone, so carrying is followed for one
    // step, whatever order the hash gives.
    QSet<QChar> joining = compoundFlags_;
    for (auto it = carried.cbegin(); it != carried.cend(); ++it)
        if (it.value().intersects(compoundFlags_))
            joining.insert(it.key());
    compoundFlags_ = std::move(joining);
}
