#pragma once

#include "platform/contacts/Contact.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

// The user's address book as the contact tools see it.
class ContactStore {
public:
    virtual ~ContactStore() = default;

    // Asked before every use; false when the address book cannot be read.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // The contacts whose name matches, in the store's order; empty when the store fails.
    virtual QCoro::Task<QList<Contact>> contacts(QString matchingName) = 0;
    // Every contact, in the store's order; empty when the store fails.
    virtual QCoro::Task<QList<Contact>> everyone() = 0;
};
