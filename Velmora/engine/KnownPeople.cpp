/*
 * Keeps the name keys of the contacts in one book shared by the whole process and matches names
 * against them. Readers share its lock, and a counter shows when the keys have changed.
 */
#include "engine/KnownPeople.h"

#include "platform/contacts/NameWords.h"

#include <QReadWriteLock>
#include <QSet>
#include <algorithm>
#include <atomic>

namespace KnownPeople {

namespace {

struct Book {
    QReadWriteLock lock;
    QList<QSet<QString>> names;  // one set of name keys per card
    std::atomic<int> version{0};
};

Book& book() {
    static Book shared;
    return shared;
}

}

// The keys are made before the lock is taken, so readers wait only for the comparison and the
// swap.
void setContacts(const QList<Contact>& contacts) {
    QList<QSet<QString>> names;
    for (const Contact& contact : contacts)
        if (QSet<QString> words = NameWords::of(contact); !words.isEmpty())
            names.append(std::move(words));
    Book& shared = book();
    const QWriteLocker locked(&shared.lock);
    // Equal keys in the same order leave the version as it was; a reordered list counts as a
    // change.
    if (names == shared.names)
        return;
    shared.names = std::move(names);
    ++shared.version;
}

bool names(const QString& name) {
    const QList<NameWords::Word> words = NameWords::split(name);
    if (words.isEmpty())
        return false;
    Book& shared = book();
    const QReadLocker locked(&shared.lock);
    return std::any_of(shared.names.begin(), shared.names.end(),
                       [&](const QSet<QString>& known) { return NameWords::callsBy(known, words); });
}

int version() {
    return book().version;
}

}
