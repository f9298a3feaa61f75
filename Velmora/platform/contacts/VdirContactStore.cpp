/*
 * Answers contact requests by parsing the .vcf files under a folder anew each time, without a
 * cache. The coroutines resolve the folder first, then hand the blocking reading to Workers and
 * resume with its result. Name filtering happens inside the same job, so only the hits come back.
 * The functions run there are free or static and get the folder as an argument, so they touch no
 * member of the store.
 */
#include "platform/contacts/VdirContactStore.h"

#include "platform/contacts/NameWords.h"
#include "platform/contacts/VCardReader.h"
#include "platform/process/Workers.h"
#include "platform/store/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <QCoroFuture>

using namespace Qt::Literals::StringLiterals;

const QString VdirContactStore::folderKey = u"contactsFolder"_s;

namespace {

QList<Contact> matching(const QString& folder, const QString& name) {
    QList<Contact> found;
    for (const Contact& contact : VdirContactStore::readFolder(folder))
        if (VdirContactStore::matchesName(contact, name))
            found.append(contact);
    return found;
}

}

VdirContactStore::VdirContactStore() = default;

VdirContactStore::VdirContactStore(QString folder) : m_folder(std::move(folder)) {}

QString VdirContactStore::configuredFolder() {
    const QString configured = UserDefaults::open()->value(folderKey).toString();
    // An empty setting counts as unset.
    if (!configured.isEmpty())
        return configured;
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!data.exists(u"contacts"_s) && data.exists(u"vdirsyncer"_s))
        return data.filePath(u"vdirsyncer"_s);
    return data.filePath(u"contacts"_s);
}

QString VdirContactStore::folder() const {
    // Without a folder from the constructor the setting is read at every call, so a change takes
    // effect with the next request.
    return m_folder ? *m_folder : configuredFolder();
}

QCoro::Task<bool> VdirContactStore::requestAccess() {
    const QFileInfo info(folder());
    // Execute permission is needed besides read: without it the names could be listed but the
    // files not opened.
    co_return info.isDir() && info.isReadable() && info.isExecutable();
}

QCoro::Task<QList<Contact>> VdirContactStore::contacts(QString matchingName) {
    auto reading = Workers::run(matching, folder(), matchingName);
    QList<Contact> found = co_await reading;
    co_return found;
}

QCoro::Task<QList<Contact>> VdirContactStore::everyone() {
    auto reading = Workers::run(readFolder, folder());
    QList<Contact> found = co_await reading;
    co_return found;
}

QList<Contact> VdirContactStore::readFolder(const QString& folder) {
    QStringList paths;
    QDirIterator files(folder, {u"*.vcf"_s, u"*.VCF"_s}, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(files.next());
    // The iterator promises no order; sorting keeps results stable between requests.
    std::sort(paths.begin(), paths.end());
    QList<Contact> contacts;
    for (const QString& path : paths) {
        QFile file(path);
        // A file that cannot be opened is skipped and the others still count.
        if (file.open(QIODevice::ReadOnly))
            contacts.append(VCardReader::parse(file.readAll()));
    }
    return contacts;
}

bool VdirContactStore::matchesName(const Contact& contact, const QString& name) {
    return NameWords::matches(contact, name);
}
