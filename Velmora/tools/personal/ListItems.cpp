#include "tools/personal/ListItems.h"

#include "platform/text/Regex.h"

using namespace Qt::Literals::StringLiterals;

namespace ListItems {

namespace {

const Regex& itemMark() {
    static const Regex mark(u"^\\s*+(?:[-*•–·]\\s*+|\\d{1,2}[.)]\\s++)"_s);
    return mark;
}

}

bool isItem(QStringView line) {
    const QString text = line.toString();
    const std::optional<RegexMatch> mark = itemMark().firstMatch(text);
    return mark && mark->start + mark->length < text.size();
}

QStringList lines(const QString& text) {
    QStringList items;
    bool first = true;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // A heading names the list; the first item may have lost its mark with the text before it.
        if (trimmed.isEmpty() || trimmed.endsWith(u':'))
            continue;
        const std::optional<RegexMatch> mark = itemMark().firstMatch(line);
        if (!mark || mark->start + mark->length >= line.size()) {
            if (!first)
                return {};
            items.append(trimmed);
        } else {
            items.append(line.mid(mark->start + mark->length).trimmed());
        }
        first = false;
    }
    return items.size() > 1 ? items : QStringList();
}

QStringList enumerated(const QString& text) {
    // A comma between digits is a decimal one: "1,5 kg Mehl".
    static const Regex comma(u"(?<!\\d),|,(?!\\d)"_s);
    static const Regex lastJoin(u"(?i)^(.+?)\\s++(?:und|and|och|&)\\s++(.+)$"_s);
    static const Regex leadingJoin(u"(?i)^(?:und|and|och|&)\\s++"_s);
    // A heading names the list, not its first thing: "Einkaufen: Milch, Brot und Eier".
    static const Regex heading(u"^[^:,\\n]*(?<!\\d):(?!\\d)\\s*+"_s);
    QStringList parts = comma.split(heading.replaceFirst(text, QString()));
    if (parts.size() < 2)
        return {text};
    if (const std::optional<RegexMatch> last = lastJoin.firstMatch(parts.last().trimmed())) {
        parts.removeLast();
        parts << last->group(1) << last->group(2);
    }
    QStringList items;
    for (const QString& part : parts) {
        const QString item = leadingJoin.replaceFirst(part.trimmed(), QString()).trimmed();
        if (!item.isEmpty())
            items.append(item);
    }
    return items.size() > 1 ? items : QStringList{text};
}

}
