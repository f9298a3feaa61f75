/*
 * Cuts markup out of text by copying the pieces between the cuts into a new string, never moving
 * backwards. Elements and comments share one loop, which finds an opening and asks the caller's
 * lambda where that stretch ends; tags have their own loop, since a bare "<>" has to survive. In
 * both, -1 means there is nothing more to cut, and the remainder is copied unchanged.
 */
#include "platform/text/MarkupText.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Everything from `open` to the end of the `close` that follows it becomes `replacement`. Once
// an opening has no close after it, no later one has either, so the scan stops there.
template <typename FindClose>
QString withoutStretches(const QString& text, QStringView open, QStringView replacement, FindClose findClose) {
    QString kept;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from, Qt::CaseInsensitive);
        const qsizetype end = start < 0 ? -1 : findClose(start + open.size());
        if (end < 0)
            break;
        kept += QStringView(text).mid(from, start - from);
        kept += replacement;
        from = end;
    }
    kept += QStringView(text).mid(from);
    return kept;
}
}

namespace MarkupText {

QString withoutTags(const QString& text) {
    QString kept;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'<', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        // An empty pair is no tag: the "<" is copied here and scanning resumes at its ">", so
        // "a<>b<i>c" gives "a<>bc".
        if (close == open + 1) {
            kept += QStringView(text).mid(from, close - from);
            from = close;
            continue;
        }
        kept += QStringView(text).mid(from, open - from);
        from = close + 1;
    }
    kept += QStringView(text).mid(from);
    return kept;
}

QString withoutElement(const QString& html, QStringView name, QStringView replacement) {
    const QString closing = u"</"_s + name.toString() + u">"_s;
    return withoutStretches(html, u"<"_s + name.toString(), replacement, [&](qsizetype after) -> qsizetype {
        const qsizetype tagEnd = html.indexOf(u'>', after);
        const qsizetype close = tagEnd < 0 ? -1 : html.indexOf(closing, tagEnd + 1, Qt::CaseInsensitive);
        return close < 0 ? -1 : close + closing.size();
    });
}

QString withoutComments(const QString& html) {
    const QString closing = u"-->"_s;
    return withoutStretches(html, u"<!--", {}, [&](qsizetype after) -> qsizetype {
        // `after` lies past the opening's dashes, so they cannot serve the close too: "<!-->x-->"
        // is cut as one comment.
        const qsizetype close = html.indexOf(closing, after);
        return close < 0 ? -1 : close + closing.size();
    });
}

}
