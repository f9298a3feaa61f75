#pragma once

#include "platform/contacts/ContactStore.h"

#include <optional>

// The address book as a vdir: a folder of .vcf files, one card (or a few) per file, in
// any depth of sub-folders (one per address book). Every request reads the folder afresh,
// on a worker thread.
//
// The folder is the setting `contactsFolder`; without it ~/.local/share/contacts when that
// exists, else ~/.local/share/vdirsyncer (all address books vdirsyncer keeps there), else
// ~/.local/share/contacts, which then reads as no access.
class VdirContactStore final : public ContactStore {
public:
    static const QString folderKey;

    VdirContactStore();                      // the folder from the settings, at each request
    explicit VdirContactStore(QString folder);

    QCoro::Task<bool> requestAccess() override;
    QCoro::Task<QList<Contact>> contacts(QString matchingName) override;
    QCoro::Task<QList<Contact>> everyone() override;

    static QString configuredFolder();
    // Every card of the folder, by file path.
    static QList<Contact> readFolder(const QString& folder);
    // Each word of the name is a word of the given, middle, family or nick name (of the
    // organisation on a card without a person's name), ignoring case and accents, with "ae",
    // "oe" and "ue" for "ä", "ö" and "ü": "Anna Berg" is not Anna Schmidt nor Anna Bergmann.
    static bool matchesName(const Contact& contact, const QString& name);

private:
    QString folder() const;

    std::optional<QString> m_folder;
};
