/*
 * Puts a number of notes into words; only exactly 1 takes the singular, so 0 reads "0 notes".
 */
#include "engine/NoteCount.h"

#include "engine/Lang.h"

namespace NoteCount {

QString text(qsizetype notes) {
    if (notes == 1)
        return Lang::t(QStringLiteral("1 Notiz"), QStringLiteral("1 note"), QStringLiteral("1 anteckning"));
    return QString::number(notes) + u' '
        + Lang::t(QStringLiteral("Notizen"), QStringLiteral("notes"), QStringLiteral("anteckningar"));
}

}
