#include "platform/spelling/HunspellDictionary.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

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

HunspellDictionary::HunspellDictionary(const QString& base) {
    readAffixes(base + u".aff"_s);
    readWords(base + u".dic"_s);
}

bool HunspellDictionary::isEmpty() const {
    return lowercase_.isEmpty() && capitalised_.isEmpty();
}

bool HunspellDictionary::listsLowercase(const QString& word) const {
    return lowercase_.contains(word.toLower());
}

bool HunspellDictionary::listsStandalone(const QString& word) const {
    const auto found = capitalised_.constFind(word);
    return found != capitalised_.constEnd() && !*found;
}

bool HunspellDictionary::listsCompounding(const QString& word) const {
    const auto found = capitalised_.constFind(word);
    return found != capitalised_.constEnd() && *found;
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
        if (compoundKeys.contains(parts[0])) {
            compoundFlags_.insert(parts[1].front());
        } else if (parts[0] == u"COMPOUNDRULE" && !parts[1].front().isDigit()) {
            for (const QChar c : parts[1])
                if (c != u'*' && c != u'?' && c != u'(' && c != u')')
                    compoundFlags_.insert(c);
        } else if ((parts[0] == u"SFX" || parts[0] == u"PFX") && parts.size() >= 4 && parts[2] != u"Y" &&
                   parts[2] != u"N") {
            for (const QChar c : flagsOf(parts[3]))
                carried[parts[1].front()].insert(c);
        }
    }
    QSet<QChar> joining = compoundFlags_;
    for (auto it = carried.cbegin(); it != carried.cend(); ++it)
        if (it.value().intersects(compoundFlags_))
            joining.insert(it.key());
    compoundFlags_ = std::move(joining);
}

void HunspellDictionary::readWords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QString line;
    in.readLineInto(&line);  // the number of entries
    while (in.readLineInto(&line)) {
        if (line.isEmpty() || line.front().isSpace() || line.front() == u'#')
            continue;
        // "Moment/EPSTm", then maybe morphological fields after white space
        const QStringView entry = QStringView(line).split(u' ').first().split(u'\t').first();
        const qsizetype slash = entry.indexOf(u'/');
        const QString word = entry.left(slash < 0 ? entry.size() : slash).toString();
        if (word.isEmpty())
            continue;
        if (!isCapitalised(word)) {
            lowercase_.insert(word);
            continue;
        }
        bool joins = false;
        for (const QChar flag : flagsOf(entry))
            joins = joins || compoundFlags_.contains(flag);
        capitalised_[word] = capitalised_.value(word) || joins;
    }
}
