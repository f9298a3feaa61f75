/*
 * Cuts spaces and tabs off both ends of a text, stopping at the first other character, line breaks
 * included.
 */
#include "platform/text/Spaces.h"

namespace Spaces {

QString trimmed(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

}
