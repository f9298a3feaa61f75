/*
 * Finds the matching messages of a Maildir and hands out the newest. The asynchronous fetch runs
 * scan on a pool thread; scan reads the header of each file in new/ and cur/ through MimeReader,
 * filters and sorts them, then reads again, with bodies, just the few to be returned. Nothing is
 * cached between scans, and the files are only read.
 */
#include "platform/mail/Maildir.h"

#include "platform/mail/MimeReader.h"
#include "platform/store/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString folderKey = u"maildir"_s;

// One thread: two scans never read the mailbox at the same time.
QThreadPool& scanQueue() {
    // Created on first use and never deleted, so no destructor has to wait for a running scan at
    // process exit.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

bool isMaildir(const QDir& root) {
    const QFileInfo cur(root.filePath(u"cur"_s));
    const QFileInfo fresh(root.filePath(u"new"_s));
    return cur.isDir() && cur.isReadable() && fresh.isDir() && fresh.isReadable();
}

// The header block alone: a scan over many messages need not read their attachments.
QByteArray headerBlock(QFile& input) {
    QByteArray head;
    while (!input.atEnd()) {
        const QByteArray line = input.readLine();
        head += line;
        // The first blank line ends the header, with either line ending. A file without one is
        // read to its end.
        if (line == "\n" || line == "\r\n")
            break;
    }
    return head;
}

std::optional<MailMessage> readFile(const QFileInfo& file, bool inNew, bool withContent) {
    QFile input(file.filePath());
    // Another mail program may move or delete a file after it was listed; such a file is skipped.
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray raw = withContent ? input.readAll() : headerBlock(input);
    std::optional<MailMessage> message = MimeReader::read(raw, withContent, Maildir::contentLimit);
    if (!message)
        return std::nullopt;
    // Sorting and the date bounds need a date, so the file's modification time stands in for a
    // missing one.
    if (!message->date.isValid())
        message->date = file.lastModified();
    // Messages in new/ count as unread whatever their name says.
    message->read = !inNew && Maildir::isSeen(file.fileName());
    return message;
}

}

Maildir::Maildir(QString folder) : m_folder(std::move(folder)) {}

Maildir Maildir::fromSettings() {
    return Maildir(configuredFolder());
}

QString Maildir::configuredFolder() {
    const QString configured = UserDefaults::open()->value(folderKey).toString();
    return configured.isEmpty() ? QDir::home().filePath(u"Maildir"_s) : configured;
}

bool Maildir::isSeen(const QString& fileName) {
    // The flags follow the last ":2,", which the offset of 3 skips: "17.host:2,RS" is seen, while
    // "17.S.host" has no flags and is not.
    const qsizetype info = fileName.lastIndexOf(u":2,"_s);
    return info >= 0 && fileName.indexOf(u'S', info + 3) >= 0;
}

QCoro::Task<std::optional<MailboxResult>> Maildir::fetch(MailFilter filter, int limit, bool withContent) const {
    // The job owns copies of the Maildir and the arguments, so the pool thread does not depend on
    // the caller's objects.
    const Maildir box = *this;
    auto job = [box, filter, limit, withContent] { return box.scan(filter, limit, withContent); };
    auto scanning = QtConcurrent::run(&scanQueue(), job);
    std::optional<MailboxResult> result = co_await scanning;
    co_return result;
}

std::optional<MailboxResult> Maildir::scan(const MailFilter& filter, int limit, bool withContent) const {
    const QDir root(m_folder);
    // No result means the mailbox can't be read; a readable one without matches gives a total of 0
    // instead.
    if (!isMaildir(root) || !MimeReader::available())
        return std::nullopt;
    struct Found {
        QFileInfo file;
        bool inNew;
        MailMessage head;
    };
    QList<Found> matching;
    for (const QString& part : {u"new"_s, u"cur"_s}) {
        const QDir folder(root.filePath(part));
        const bool inNew = part == u"new"_s;
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
            const std::optional<MailMessage> head = readFile(file, inNew, false);
            if (head && filter.accepts(*head))
                matching.append({file, inNew, *head});
        }
    }
    // Stable, so messages with equal dates keep the listing order: new/ before cur/, then by name.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const Found& a, const Found& b) { return a.head.date > b.head.date; });
    // The total counts every match, before the limit cuts the list. A negative limit becomes 0,
    // since mid would take a negative length as "all the rest". If the second read fails, the
    // header data already found is used.
    MailboxResult result{.total = int(matching.size()), .mails = {}};
    // Bodies only for the messages handed out.
    for (const Found& found : matching.mid(0, std::max(limit, 0)))
        result.mails.append(withContent ? readFile(found.file, found.inNew, true).value_or(found.head) : found.head);
    return result;
}
