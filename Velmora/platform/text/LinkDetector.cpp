/*
 * Finds links in two stages: one broad pattern collects candidates, then code decides what the
 * pattern cannot. Bare domains must end in a listed top-level domain, and trailing punctuation is
 * cut off before the address is built. Offsets and lengths refer to the text as written, without
 * any prefix added for the URL.
 */
#include "platform/text/LinkDetector.h"

#include "platform/text/Regex.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace LinkDetector {

namespace {

enum class Kind { withScheme, mail, bareDomain };

// The country codes and common generic top-level domains, so that "bericht.pdf" or "Node.js"
// are not taken for addresses.
const QSet<QString>& topLevelDomains() {
    static const QSet<QString> domains = [] {
        const QStringList names = QString::fromLatin1(
            "ac ad ae af ag ai al am ao aq ar as at au aw ax az ba bb bd be bf bg bh bi bj bm bn "
            "bo br bs bt bw by bz ca cc cd cf cg ch ci ck cl cm cn co cr cu cv cw cx cy cz de dj "
            "dk dm do dz ec ee eg er es et eu fi fj fk fm fo fr ga gb gd ge gf gg gh gi gl gm gn "
            "gp gq gr gs gt gu gw gy hk hm hn hr ht hu id ie il im in io iq ir is it je jm jo jp "
            "ke kg kh ki km kn kp kr kw ky kz la lb lc li lk lr ls lt lu lv ly ma mc md me mg mh "
            "mk ml mm mn mo mp mq mr ms mt mu mv mw mx my mz na nc ne nf ng ni nl no np nr nu nz "
            "om pa pe pf pg ph pk pl pm pn pr ps pt pw py qa re ro rs ru rw sa sb sc sd se sg sh "
            "si sk sl sm sn so sr ss st su sv sx sy sz tc td tf tg th tj tk tl tm tn to tr tt tv "
            "tw tz ua ug uk us uy uz va vc ve vg vi vn vu wf ws ye yt za zm zw "
            "com org net edu gov mil int info biz name pro app "
            "dev shop store online site website tech blog news cloud xyz top "
            "club asia museum travel jobs mobi wiki design media digital email link "
            "live life world today space social agency studio berlin hamburg koeln bayern "
            "nrw wien swiss gmbh company restaurant cafe bio ").split(u' ', Qt::SkipEmptyParts);
        return QSet<QString>(names.begin(), names.end());
    }();
    return domains;
}

const Regex& candidates() {
    static const Regex pattern(
        uR"((?<![\p{L}\p{N}@\-])(?:)"
        uR"((?<scheme>[A-Za-z][A-Za-z0-9+.\-]*://[^\s<>"“”„«»]+))"
        uR"(|(?<mail>[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}))"
        uR"(|(?<bare>(?:[\p{L}\p{N}](?:[\p{L}\p{N}\-]*[\p{L}\p{N}])?\.)+(?<tld>\p{L}{2,63})(?::\d{1,5})?(?:[/?#][^\s<>"“”„«»]*)?)))"_s);
    return pattern;
}

bool isKnownTopLevelDomain(const QString& tld) {
    // The list is in lower case, so "Example.COM" has to be lowered to match.
    return topLevelDomains().contains(tld.toLower());
}

// Compares counts, not nesting, and only for the kind of bracket the link ends with.
bool closesUnopenedBracket(const QString& link) {
    static const QList<std::pair<QChar, QChar>> brackets{{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}};
    for (const auto& [open, close] : brackets) {
        if (link.endsWith(close))
            return link.count(close) > link.count(open);
    }
    return false;
}

// Sentence punctuation and quotes after a link, and brackets closed behind it, are not part of it.
qsizetype lengthWithoutTrailingPunctuation(const QString& link) {
    static const QString trailing = u".,:;!?'\"’”»"_s;
    QString kept = link;
    while (!kept.isEmpty() && (trailing.contains(kept.back()) || closesUnopenedBracket(kept)))
        kept.chop(1);
    return kept.size();
}

QUrl urlFor(Kind kind, const QString& link) {
    switch (kind) {
    case Kind::withScheme:
        return QUrl(link, QUrl::TolerantMode);
    case Kind::mail:
        return QUrl(u"mailto:"_s + link, QUrl::TolerantMode);
    case Kind::bareDomain:
        // Without a scheme QUrl would read "example.com" as a relative path.
        return QUrl(u"http://"_s + link, QUrl::TolerantMode);
    }
    return {};
}

// The pattern's alternatives exclude each other, so at most one of these groups is set; a match
// with neither scheme nor mail is a bare domain.
Kind kindOf(const RegexMatch& match) {
    if (!match.group(u"scheme"_s).isNull())
        return Kind::withScheme;
    return match.group(u"mail"_s).isNull() ? Kind::bareDomain : Kind::mail;
}

}

QList<DetectedLink> links(const QString& text) {
    QList<DetectedLink> found;
    // Every kind of link holds a dot or "://"; without them the costly pattern is not needed.
    if (!text.contains(u'.') && !text.contains(u"://"_s))
        return found;
    for (const RegexMatch& match : candidates().allMatches(text)) {
        const Kind kind = kindOf(match);
        // The group holds the whole last label, so "example.community" is looked up as
        // "community", not "com". Addresses with a scheme and mail addresses skip this test.
        if (kind == Kind::bareDomain && !isKnownTopLevelDomain(match.group(u"tld"_s)))
            continue;
        // In "Siehe example.com/preise." the match has 19 units and the link keeps 18, starting at
        // 6.
        const qsizetype length = lengthWithoutTrailingPunctuation(match.text());
        const QUrl url = urlFor(kind, match.text().left(length));
        if (length > 0 && url.isValid())
            found.append({match.start, length, url});
    }
    return found;
}

}
