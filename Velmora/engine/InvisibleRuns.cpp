/*
 * Finds runs of invisible characters in one pass and copies the text around the long ones.
 * Removing format characters is separate: it drops them at any run length but leaves combining
 * marks alone.
 */
#include "engine/InvisibleRuns.h"

namespace InvisibleRuns {

namespace {

bool isInvisible(QChar c) {
    switch (c.category()) {
    case QChar::Other_Format:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Mark_SpacingCombining:
        return true;
    default:
        return false;
    }
}

}

QList<std::pair<qsizetype, qsizetype>> padding(const QString& text) {
    QList<std::pair<qsizetype, qsizetype>> runs;
    qsizetype start = 0;
    // Goes one step past the end, so that a run reaching the last character is closed as well.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && isInvisible(text.at(i)))
            continue;
        // 32 characters in a row stay; 33 starting at index 5 are reported as {5, 33}.
        if (i - start > longestMeant)
            runs.append({start, i - start});
        start = i + 1;
    }
    return runs;
}

QString withoutPadding(const QString& text) {
    const QList<std::pair<qsizetype, qsizetype>> runs = padding(text);
    if (runs.isEmpty())
        return text;
    QString kept;
    qsizetype copied = 0;
    for (const auto& [start, length] : runs) {
        kept += QStringView(text).sliced(copied, start - copied);
        copied = start + length;
    }
    kept += QStringView(text).sliced(copied);
    return kept;
}

QString withoutFormatCharacters(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    // A broken byte sequence decoded as U+FFFD inside a word ("n\uFFFDicht") breaks it too.
    for (const QChar c : text)
        if (c.category() != QChar::Other_Format && c != QChar::ReplacementCharacter)
            kept += c;
    // Equal sizes mean nothing was dropped, so the original is returned and the copy discarded.
    return kept.size() == text.size() ? text : kept;
}

}
