#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

// Joining two versions of a list of records that carry an `id`, both made from one common
// version (`base`), as two processes do when each changed the same file.
namespace MergeById {

// Their order, then the records only this side added. A record this side changed since
// `base` is taken from this side; one removed on either side stays removed; what only the
// other side added or changed stays as they have it.
template <typename T>
QList<T> merged(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs) {
    QHash<QUuid, const T*> baseByID;
    for (const T& record : base)
        baseByID.insert(record.id, &record);
    QHash<QUuid, const T*> mineByID;
    for (const T& record : mine)
        mineByID.insert(record.id, &record);

    QList<T> result;
    QSet<QUuid> placed;
    for (const T& their : theirs) {
        const T* my = mineByID.value(their.id);
        const T* common = baseByID.value(their.id);
        if (!my && common)
            continue;
        const bool iChangedIt = my && (!common || !(*my == *common));
        result.append(iChangedIt ? *my : their);
        placed.insert(their.id);
    }
    for (const T& my : mine) {
        if (!placed.contains(my.id) && !baseByID.contains(my.id))
            result.append(my);
    }
    return result;
}

}
