#include "engine/QuoteMarks.h"

using namespace Qt::Literals::StringLiterals;

namespace QuoteMarks {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

QString closersOf(QChar opener) {
    switch (opener.unicode()) {
    case 0x201E: return u"\u201C\u201D\""_s;  // „…“ „…” „…"
    case 0x201C: return u"\u201D\u201C"_s;    // “…” “…“
    case 0x201D: return u"\u201D"_s;          // ”…”
    case 0x00BB: return u"\u00AB\u00BB"_s;    // »…« »…»
    case 0x00AB: return u"\u00BB"_s;          // «…»
    case 0x201A: return u"\u2018\u2019"_s;    // ‚…‘
    case 0x2018: return u"\u2019"_s;          // ‘…’
    case u'"': return u"\""_s;
    case u'\'': return u"'"_s;
    }
    return QString();
}

// Straight quotes and apostrophes look alike: a quote opens where no word ends right before
// it ("'Hi'", not "what's") and closes where no word goes on right after it.
bool opensAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c != u'"' && c != u'\'' && c != QChar(0x2018))
        return true;
    const bool afterWord = i > 0 && isWordChar(text.at(i - 1));
    const bool beforeText = i + 1 < text.size() && !text.at(i + 1).isSpace();
    return !afterWord && beforeText;
}

bool closesAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c != u'"' && c != u'\'' && c != QChar(0x2019))
        return true;
    return i + 1 >= text.size() || !isWordChar(text.at(i + 1));
}

}
