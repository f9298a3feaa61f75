#include "memory/ContextStore.h"

#include "engine/Lang.h"
#include "memory/ArchiveSearch.h"
#include "memory/MemoryFile.h"
#include "memory/MemoryFileReader.h"
#include "memory/MergeById.h"
#include "platform/process/Workers.h"
#include "platform/store/FileLock.h"
#include "platform/lm/SystemLanguageModel.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "platform/store/Quarantine.h"
#include "platform/store/RegularFile.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

namespace {
constexpr double charactersPerToken = 4.8;
constexpr int tokenOverhead = 2;
constexpr int migratedWindowCapacity = 1500;
constexpr std::chrono::seconds longestHeldSave{10};

const QString profileFactPattern = QStringLiteral(
    "^(Der Nutzer (heißt|wohnt|ist|arbeitet|hat|mag|isst|trinkt|spricht|lebt)"
    "|(Die|Der|Das) (Tochter|Sohn|Frau|Mann|Partner|Partnerin|Hund|Katze|Kind|Kinder|Mutter|Vater|Bruder|Schwester) des Nutzers"
    // "'s name" follows "user" without a space, so it sits outside the group of verbs.
    "|The user( (is|lives|works|has|likes|eats|drinks|speaks)|'s name)"
    "|The user's (daughter|son|wife|husband|partner|dog|cat|child|children|mother|father|brother|sister)"
    "|Användaren (heter|bor|är|arbetar|har|gillar|äter|dricker|talar)"
    "|Användarens (dotter|son|fru|man|partner|sambo|hund|katt|barn|mamma|pappa|bror|syster))");

QString trimmed(const QString& text) {
    return TextFold::trimmedWhitespace(text);
}

// A pasted megabyte gains nothing in the archive: the search shows 300 characters of an
// exchange, and the file must stay small enough to be read back.
constexpr qsizetype archivedPartLength = 4000;

QString shortened(const QString& text) {
    if (!Graphemes::longerThan(text, archivedPartLength))
        return text;
    return Graphemes::prefix(text, archivedPartLength) + QStringLiteral(" […]");
}

QString journalNotWrittenText(const QString& folder) {
    const QString journal = QStringLiteral("context.journal");
    return Lang::t(QStringLiteral("Speichern fehlgeschlagen: „%1“ in %2 ließ sich nicht schreiben.").arg(journal, folder),
                   QStringLiteral("Saving failed: “%1” in %2 could not be written.").arg(journal, folder),
                   QStringLiteral("Det gick inte att spara: ”%1” i %2 kunde inte skrivas.").arg(journal, folder));
}

QString megabytes(qint64 bytes) {
    return QString::number(bytes / (1024 * 1024));
}

// Additions alone, which end up appended: what was derived from the entries before stays true.
bool onlyAdditions(const QList<MemoryJournal::Change>& changes) {
    return std::all_of(changes.cbegin(), changes.cend(),
                       [](const MemoryJournal::Change& change) { return change.kind == MemoryJournal::Change::Kind::added; });
}

// A list that shares no memory with the one it is made from.
template <typename T>
QList<T> ownCopy(const QList<T>& list) {
    return QList<T>(list.cbegin(), list.cend());
}

// The same with room for a session's appends: growing the list of a whole memory moves every
// record, which would hold the window's thread at the turn that outgrows it.
QList<MemoryEntry> ownCopyWithRoom(const QList<MemoryEntry>& entries) {
    QList<MemoryEntry> copy;
    copy.reserve(entries.size() + entries.size() / 4 + 64);
    copy.append(entries.cbegin(), entries.cend());
    return copy;
}

}

QList<ContextStore::WindowSize> ContextStore::sizes() {
    return {{QStringLiteral("Klein"), 500}, {QStringLiteral("Mittel"), 1000}, {QStringLiteral("Groß"), 1500}};
}

namespace {
// Lives until the process ends; every change is already on disk by then.
ContextStore* sharedStore = nullptr;
// As long as the memory file's own writes wait for another process.
constexpr std::chrono::seconds journalLockWait{10};
}

ContextStore& ContextStore::shared() {
    if (!sharedStore)
        sharedStore = new ContextStore(DataFolder::path());
    return *sharedStore;
}

bool ContextStore::isSharedLoaded() {
    return sharedStore != nullptr;
}

// A command's answer archives its exchange and ends: reading the whole memory for that
// would cost more than the answer.
bool ContextStore::archiveShared(const QString& exchange) {
    const QString text = trimmed(exchange);
    if (text.isEmpty())
        return true;
    if (!sharedStore) {
        const UnreadArchive archived = archiveUnread(DataFolder::path(), text);
        if (archived != UnreadArchive::overdue) {
            const bool appended = archived == UnreadArchive::appended;
            unreadArchiveError() = appended ? QString() : journalNotWrittenText(DataFolder::path());
            return appended;
        }
    }
    ContextStore& store = shared();
    store.archive(text);
    return store.lastError().isEmpty();
}

QString ContextStore::archiveError() {
    return sharedStore ? sharedStore->lastError() : unreadArchiveError();
}

QString& ContextStore::unreadArchiveError() {
    static QString error;
    return error;
}

ContextStore::UnreadArchive ContextStore::archiveUnread(const QString& folder, const QString& exchange, const Clock& clock) {
    const QString text = trimmed(exchange);
    if (text.isEmpty())
        return UnreadArchive::appended;
    const MemoryJournal journal(folder);
    const FileLock held(folder + QStringLiteral("/context.json.lock"), journalLockWait);
    if (!held.mayWrite())
        return UnreadArchive::notWritten;
    const MemoryJournal::Base base = journal.currentBase();
    if (MemoryJournal::isOverdue(journal.size(), base.size))
        return UnreadArchive::overdue;
    const bool appended = journal.append(MemoryJournal::added({MemoryEntry{QUuid::createUuid(), clock().toUTC(),
                                                                           MemoryEntry::Kind::chat, text, std::nullopt,
                                                                           std::nullopt, std::nullopt}}),
                                         base);
    return appended ? UnreadArchive::appended : UnreadArchive::notWritten;
}

ContextStore::ContextStore(const QString& folder, Clock clock, QObject* parent)
    : QObject(parent),
      m_folder(folder),
      m_clock(std::move(clock)),
      m_file(folder, QStringLiteral("context"), [this] { emit errorChanged(); }),
      m_journal(folder) {
    m_heldSave.setSingleShot(true);
    m_heldSave.setInterval(longestHeldSave);
    connect(&m_heldSave, &QTimer::timeout, this, [this] {
        if (m_savePending)
            startSave();
    });
    // The process may end right after the quit: a turn's file still being written, or held
    // back while the turn learns, would be lost.
    if (const QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { saveBeforeQuit(); });
    load();
}

ContextStore::~ContextStore() {
    if (m_backgroundWrite)
        m_backgroundWrite->future.waitForFinished();
}

std::optional<ContextWindow> ContextStore::coreWindow() const {
    for (const ContextWindow& window : m_windows) {
        if (window.isCore())
            return window;
    }
    return std::nullopt;
}

QList<ContextWindow> ContextStore::regularWindows() const {
    QList<ContextWindow> regular;
    for (const ContextWindow& window : m_windows) {
        if (!window.isCore())
            regular.append(window);
    }
    return regular;
}

// Loading and saving

void ContextStore::load() {
    const FileRead read = m_file.read();
    m_onDiskBytes = read.bytes;
    if (read.status == ReadStatus::read)
        adoptFileContent(read.bytes);
    else if (read.status == ReadStatus::failed)
        recover();
    takeInJournal();
    ensureCore();
}

void ContextStore::takeInJournal() {
    const MemoryJournal::Base base = m_journal.currentBase();
    const MemoryJournal::Read journal = readJournal(base, 0);
    m_journalKnown = journal.size;
    if (journal.folded) {
        // What a crash left after a fold: the file holds it all, and it holds what was deleted.
        // Not awaited: a process holding the lock begins the journal anew itself.
        const FileLock held(m_file.path() + QStringLiteral(".lock"), std::chrono::milliseconds(0));
        if (held.mayWrite())
            m_journal.removeIfFolded(m_journal.currentBase());
        m_journalKnown = m_journal.size();
    }
    if (journal.changes.isEmpty())
        return;
    ++m_entryEdits;
    MemoryJournal::apply(m_entries, journal.changes);
    m_journalChanges = journal.changes;
    // The file may still hold what the lines removed: a delete whose whole write a crash cut short.
    if (std::any_of(journal.changes.cbegin(), journal.changes.cend(), [](const MemoryJournal::Change& change) {
            return change.kind == MemoryJournal::Change::Kind::removed;
        })) {
        ++m_wholeEdits;
        m_backupDue = true;
    }
}

void ContextStore::setSavesInBackground(bool inBackground) {
    m_savesInBackground = inBackground;
    if (inBackground && hasUnwrittenChanges())
        startSave();
}

MemoryJournal::Read ContextStore::readJournal(const MemoryJournal::Base& base, qint64 from) {
    MemoryJournal::Read read = m_journal.read(base, from);
    // Its good lines are taken in and go into the file; the copy keeps what no one could read.
    if (read.unreadable)
        m_file.setAsideCompanion(m_journal.path(), journalStem(), m_clock());
    return read;
}

QList<MemoryEntry>& ContextStore::editedEntries() {
    m_removalLinesFirst = false;
    ++m_entryEdits;
    ++m_wholeEdits;
    return m_entries;
}

void ContextStore::appendEntry(const MemoryEntry& entry) {
    m_entries.append(entry);
    m_unwritten.append({MemoryJournal::Change::Kind::added, entry});
}

qsizetype ContextStore::removeEntries(const std::function<bool(const MemoryEntry&)>& which) {
    QList<MemoryJournal::Change> removed;
    for (const MemoryEntry& entry : std::as_const(m_entries)) {
        if (which(entry))
            removed.append({MemoryJournal::Change::Kind::removed, entry});
    }
    if (removed.isEmpty())
        return 0;
    ++m_entryEdits;
    m_entries.removeIf(which);
    m_unwritten.append(removed);
    return removed.size();
}

void ContextStore::replaceEntry(qsizetype index, const MemoryEntry& entry) {
    if (m_entries.at(index) == entry)
        return;
    ++m_entryEdits;
    m_entries[index] = entry;
    m_unwritten.append({MemoryJournal::Change::Kind::edited, entry});
}

bool ContextStore::linesWillDo() const {
    return m_wholeEdits == m_onDiskWholeEdits && !m_unwritten.isEmpty() && m_windows == m_onDisk.windows;
}

bool ContextStore::removalsGoFirst() const {
    return m_removalLinesFirst && !m_unwritten.isEmpty() && m_windows == m_onDisk.windows;
}

bool ContextStore::wholeWriteDue() const {
    return m_wholeEdits != m_onDiskWholeEdits || m_windows != m_onDisk.windows;
}

bool ContextStore::appendToJournal() {
    const QList<MemoryJournal::Change> changes = m_unwritten;
    Appended appended;
    const bool done = m_file.whileLocked(journalAppend(changes, &appended));
    if (done)
        journalAppended(changes, appended);
    return done;
}

std::optional<QList<MemoryJournal::Change>> ContextStore::theirLines(const MemoryJournal& journal, qint64 known) {
    const qint64 size = journal.size();
    if (size == known)
        return QList<MemoryJournal::Change>();
    if (size < known)
        return std::nullopt;
    const MemoryJournal::Read read = journal.read(journal.currentBase(), known);
    if (read.folded || read.unreadable)
        return std::nullopt;
    return read.changes;
}

std::function<bool(bool)> ContextStore::journalAppend(const QList<MemoryJournal::Change>& changes,
                                                      Appended* appended) const {
    return [journal = m_journal, known = m_journalKnown, fileSize = m_file.knownSize(), changes, appended](bool fileUnchanged) {
        // Another process's whole write, or a due journal, goes in with a whole write.
        if (!fileUnchanged)
            return false;
        std::optional<QList<MemoryJournal::Change>> theirs = theirLines(journal, known);
        if (!theirs || MemoryJournal::isDue(journal.size(), fileSize) || !journal.append(changes, journal.currentBase()))
            return false;
        *appended = {std::move(*theirs), journal.size()};
        return true;
    };
}

// Changes made while the lines were written follow them in m_unwritten.
void ContextStore::journalAppended(const QList<MemoryJournal::Change>& changes, const Appended& appended) {
    takeInTheirLines(appended.theirs);
    m_journalChanges.append(changes);
    m_unwritten.remove(0, changes.size());
    m_journalKnown = appended.journalSize;
}

void ContextStore::takeInTheirLines(QList<MemoryJournal::Change> theirs) {
    if (theirs.isEmpty())
        return;
    m_journalChanges.append(theirs);
    if (!onlyAdditions(theirs))
        ++m_entryEdits;
    MemoryJournal::apply(m_entries, theirs);
    notifyEntries(true);
}

ContextStore::KnownDisk ContextStore::knownDisk() const {
    return {m_onDisk, m_onDiskBytes, m_journalChanges, m_journalKnown, m_chatsCleared, m_chatsClearedAt};
}

std::shared_ptr<ContextStore::BackgroundWrite> ContextStore::appendInBackground() {
    auto write = std::make_shared<BackgroundWrite>();
    write->lines = m_unwritten;
    write->future = Workers::run(
        [locked = m_file.whileLockedElsewhere(journalAppend(*write->lines, &write->appended))] {
            using State = GuardedFile::WriteOutcome::State;
            return GuardedFile::WriteOutcome{locked() ? State::written : State::changed, {}, std::nullopt};
        });
    m_backgroundWrite = write;
    return write;
}

void ContextStore::adoptFileContent(const QByteArray& bytes) {
    std::optional<MemoryFile::Content> content;
    // Before the ids are mended: a record given an id of its own must not keep the text with the shared one.
    if (std::optional<MemoryFileReader::Read> read = MemoryFileReader::read(bytes)) {
        m_writer.adopt(bytes, *read);
        content = std::move(read->content);
    } else if ((content = MemoryFile::decode(bytes, MemoryFile::DateForm::referenceSeconds))) {
        m_writer.adopt(bytes, *content);
    }
    if (content) {
        MemoryFile::giveOwnIds(*content);
        // The writer keeps the records as read, so the store's own copy is made now, while the start reads.
        m_onDisk = std::move(*content);
        m_windows = m_onDisk.windows;
        m_entries = ownCopyWithRoom(m_onDisk.entries);
        ++m_entryEdits;
        m_onDiskWholeEdits = ++m_wholeEdits;
        // The last file that decoded; a failed copy only costs the fallback.
        AtomicFile::write(backupPath(), bytes);
        return;
    }
    if (auto oldest = MemoryFile::decodeOldest(bytes)) {
        migrate(std::move(*oldest));
        return;
    }
    recover();
}

// The oldest file had no windows: its notes all go into one window.
void ContextStore::migrate(QList<MemoryEntry> entries) {
    const ContextWindow general{QUuid::createUuid(), QStringLiteral("Allgemein"), migratedWindowCapacity, std::nullopt};
    for (MemoryEntry& entry : entries) {
        if (entry.isNote())
            entry.windowID = general.id;
    }
    m_windows = {general};
    editedEntries() = std::move(entries);
    save();
}

// The unreadable file is copied aside before anything may replace it; the store then
// starts from the last file that decoded.
void ContextStore::recover() {
    m_file.setAside(m_clock());
    const FileRead backup = RegularFile::read(backupPath());
    if (backup.status != ReadStatus::read)
        return;
    if (auto content = MemoryFile::decode(backup.bytes, MemoryFile::DateForm::referenceSeconds)) {
        MemoryFile::giveOwnIds(*content);
        m_onDisk = std::move(*content);
        m_windows = m_onDisk.windows;
        editedEntries() = ownCopyWithRoom(m_onDisk.entries);
    }
}

ContextStore::SaveBatch::SaveBatch(ContextStore& store) : m_store(&store) {
    ++store.m_openBatches;
}

ContextStore::SaveBatch::~SaveBatch() {
    close();
}

bool ContextStore::SaveBatch::close() {
    ContextStore* const store = std::exchange(m_store, nullptr);
    return !store || store->closeBatch();
}

QCoro::Task<bool> ContextStore::SaveBatch::closeInBackground() {
    ContextStore* const store = std::exchange(m_store, nullptr);
    if (!store || --store->m_openBatches > 0 || !std::exchange(store->m_savePending, false))
        co_return true;
    auto saving = store->saveInBackground();
    co_return co_await saving;
}

bool ContextStore::closeBatch() {
    if (--m_openBatches > 0 || !std::exchange(m_savePending, false))
        return true;
    return startSave();
}

bool ContextStore::save() {
    if (m_openBatches > 0) {
        if (!std::exchange(m_savePending, true))
            m_heldSave.start();
        return true;
    }
    return startSave();
}

QCoro::Task<bool> ContextStore::saved() {
    if (m_openBatches > 0 || !m_savesInBackground)
        co_return save();
    m_savePending = true;
    auto saving = saveInBackground();
    co_return co_await saving;
}

bool ContextStore::startSave() {
    if (!m_savesInBackground)
        return saveNow();
    m_savePending = true;
    if (!m_writingPending)
        writePending();
    return true;
}

QCoro::Task<> ContextStore::writePending() {
    QPointer<ContextStore> self(this);
    m_writingPending = true;
    while (m_savePending) {
        auto saving = saveInBackground();
        const bool written = co_await saving;
        if (!self)
            co_return;
        // What failed waits for the next save or the quit, not for a loop against a full disk.
        if (!written)
            break;
    }
    m_writingPending = false;
}

bool ContextStore::hasUnwrittenChanges() const {
    return !m_unwritten.isEmpty() || m_wholeEdits != m_onDiskWholeEdits || m_windows != m_onDisk.windows || m_backupDue;
}

bool ContextStore::saveNow() {
    finishBackgroundWrite();
    m_savePending = false;
    m_heldSave.stop();
    if (linesWillDo() && appendToJournal())
        return true;
    return saveWhole();
}

bool ContextStore::saveWhole() {
    finishBackgroundWrite();
    m_savePending = false;
    m_heldSave.stop();
    QByteArray written;
    MemoryFile::Content content;
    const bool saved = m_file.update(
        [&](const std::optional<FileRead>& current) {
            takeInChangesOnDisk(current);
            m_journal.removeIfFolded(m_journal.currentBase());
            // The writer keeps what it wrote: records of its own, or the store's next change would copy them all.
            QList<MemoryEntry> copy = std::exchange(m_spareEntries, {});
            copy.append(m_entries.cbegin(), m_entries.cend());
            content = {m_windows, std::move(copy)};
            written = m_writer.encode(content, QUuid::createUuid());
            return std::optional<QByteArray>(written);
        },
        [journal = m_journal] { foldedInto(journal); });
    if (!saved)
        return false;
    m_onDiskBytes = written;
    m_spareEntries = std::exchange(m_onDisk, std::move(content)).entries;
    m_spareEntries.clear();
    m_onDiskWholeEdits = m_wholeEdits;
    m_journalChanges.clear();
    m_unwritten.clear();
    m_journalKnown = 0;
    m_chatsCleared = false;
    return true;
}

void ContextStore::foldedInto(const MemoryJournal& journal) {
    MemoryJournal::reach(MemoryJournal::Moment::fileReplaced);
    journal.remove();
    MemoryJournal::reach(MemoryJournal::Moment::journalRemoved);
}

// False when the store is gone meanwhile; then nothing of it may be touched.
QCoro::Task<bool> ContextStore::runningWritesFinished() {
    QPointer<ContextStore> self(this);
    while (m_backgroundWrite) {
        const std::shared_ptr<BackgroundWrite> running = m_backgroundWrite;
        QFuture<GuardedFile::WriteOutcome> runningWrite = running->future;
        co_await runningWrite;
        if (!self)
            co_return false;
        finishWrite(running);
    }
    co_return true;
}

// Encoding and writing a large memory takes long enough to stall the window. The file
// the worker writes is the store as it stood at the start; changes made meanwhile wait for
// the next save. The worker keeps a copy of its own of what it wrote: were the records as
// written shared with the store's, the store's next change would copy them all. The copy
// goes into the memory of the one before, whose pages are already in use.
QCoro::Task<bool> ContextStore::saveInBackground() {
    QPointer<ContextStore> self(this);
    // A write still running (a remember command's, then its turn's) is awaited, not waited
    // for: the window goes on meanwhile.
    if (!co_await runningWritesFinished())
        co_return false;
    m_savePending = false;
    m_heldSave.stop();
    // Another save's write took these changes meanwhile.
    if (!hasUnwrittenChanges())
        co_return lastError().isEmpty();
    if ((linesWillDo() || removalsGoFirst()) && m_file.writable()) {
        m_removalLinesFirst = false;
        // The lock, the line and its sync on a worker: the window never waits for the disk.
        const std::shared_ptr<BackgroundWrite> appending = appendInBackground();
        QFuture<GuardedFile::WriteOutcome> appendingWrite = appending->future;
        co_await appendingWrite;
        if (!self)
            co_return false;
        if (finishWrite(appending) && !wholeWriteDue())
            co_return true;
        // Another write may have begun while the line was tried.
        if (!co_await runningWritesFinished())
            co_return false;
        m_savePending = false;
    }
    if (!m_file.writable())
        co_return false;
    auto write = std::make_shared<BackgroundWrite>();
    write->wholeEdits = m_wholeEdits;
    write->changes = m_unwritten.size();
    write->windowsTaken = m_windows;
    write->refreshesBackup = std::exchange(m_backupDue, false);
    write->future = Workers::run(wholeWriteElsewhere(write.get()));
    m_backgroundWrite = write;
    QFuture<GuardedFile::WriteOutcome> writing = write->future;
    co_await writing;
    co_return self && finishWrite(write);
}

bool ContextStore::finishWrite(std::shared_ptr<BackgroundWrite> write) {
    if (write->saved)
        return *write->saved;
    if (m_backgroundWrite == write)
        m_backgroundWrite.reset();
    write->future.waitForFinished();
    const GuardedFile::WriteOutcome outcome = write->future.result();
    if (write->lines) {
        // Not appended: the next save writes the file whole, as for any change.
        write->saved = outcome.state == GuardedFile::WriteOutcome::State::written;
        if (*write->saved) {
            journalAppended(*write->lines, write->appended);
            m_file.clearError();
        } else {
            // A quit before that write must still make it.
            m_savePending = true;
        }
    } else if (outcome.state == GuardedFile::WriteOutcome::State::changed) {
        // A file or journal line no one can read: it is set aside here before it is replaced.
        write->saved = write->refreshesBackup ? saveDeletionNow() : saveNow();
    } else {
        write->saved = m_file.finishWrite(outcome);
        if (!*write->saved && write->refreshesBackup)
            m_backupDue = true;
        if (*write->saved) {
            if (write->joined)
                takeInJoined(*write);
            m_onDiskBytes = outcome.bytes;
            m_onDiskWholeEdits = write->wholeEdits;
            m_unwritten.remove(0, write->changes);
            m_journalChanges.clear();
            m_journalKnown = 0;
            m_chatsCleared = false;
            disposeElsewhere(std::exchange(m_onDisk, std::move(write->written)).entries);
        }
    }
    return *write->saved;
}

// A batch still open at the quit never closes: its turn's exchange is written now, and what
// the turn learns later, if the loop still runs, by the batch's own close.
void ContextStore::saveBeforeQuit() {
    finishBackgroundWrite();
    // A delete whose removals went as lines still has its whole write to make.
    if (m_backupDue && m_savesInBackground)
        saveDeletionNow();
    else if (m_savePending || (m_savesInBackground && wholeWriteDue()))
        saveNow();
}

void ContextStore::finishBackgroundWrite() {
    if (m_backgroundWrite)
        finishWrite(m_backgroundWrite);
}

void ContextStore::takeInChangesOnDisk(const std::optional<FileRead>& current) {
    const DiskChanges changes = changesOnDisk(knownDisk(), m_windows, m_entries, current, m_journal);
    if (changes.status == DiskChanges::Status::fileUnreadable) {
        m_file.setAside(m_clock());
        return;
    }
    // Its good lines are taken in and go into the file; the copy keeps what no one could read.
    if (changes.journalUnreadable)
        m_file.setAsideCompanion(m_journal.path(), journalStem(), m_clock());
    if (changes.status == DiskChanges::Status::none)
        return;
    notifyWindows(std::exchange(m_windows, changes.windows) != changes.windows);
    notifyEntries(std::exchange(editedEntries(), changes.entries) != changes.entries);
}

ContextStore::DiskChanges ContextStore::changesOnDisk(const KnownDisk& known, const QList<ContextWindow>& windows,
                                                      const QList<MemoryEntry>& entries,
                                                      const std::optional<FileRead>& current,
                                                      const MemoryJournal& journal) {
    const bool fileChanged = current && current->status == ReadStatus::read && current->bytes != known.onDiskBytes;
    const qint64 journalSize = journal.size();
    if (!fileChanged && journalSize == known.journalKnown)
        return {};
    QList<MemoryEntry> knownEntries = known.onDisk.entries;
    MemoryJournal::apply(knownEntries, known.journalChanges);
    std::optional<MemoryFile::Content> theirs = MemoryFile::Content{known.onDisk.windows, knownEntries};
    if (fileChanged) {
        theirs = MemoryFile::decode(current->bytes, MemoryFile::DateForm::referenceSeconds);
        if (!theirs)
            return {DiskChanges::Status::fileUnreadable};
        MemoryFile::giveOwnIds(*theirs);
    }
    // Another process added lines, or wrote the file whole and began a journal of its own.
    const bool wholeJournal = fileChanged || journalSize < known.journalKnown;
    const MemoryJournal::Read read = journal.read(journal.currentBase(), wholeJournal ? 0 : known.journalKnown);
    MemoryJournal::apply(theirs->entries, read.changes);
    // The archive was emptied here: what another process archived before that goes too.
    if (known.chatsCleared)
        theirs->entries.removeIf([](const MemoryEntry& entry) { return !entry.isNote(); });
    else if (known.chatsClearedAt)
        removeExchangesArchivedBefore(*known.chatsClearedAt, entries, theirs->entries);
    return {DiskChanges::Status::joined, read.unreadable,
            MergeById::merged(known.onDisk.windows, windows, theirs->windows),
            MergeById::merged(knownEntries, entries, theirs->entries)};
}

// A write that was under way when the archive was emptied brings what was archived before;
// exchanges of the same second as the emptying stay, as the file keeps whole seconds.
void ContextStore::removeExchangesArchivedBefore(const QDateTime& emptied, const QList<MemoryEntry>& ours,
                                                 QList<MemoryEntry>& theirs) {
    QSet<QUuid> kept;
    for (const MemoryEntry& entry : ours) {
        if (!entry.isNote())
            kept.insert(entry.id);
    }
    const QDateTime second = QDateTime::fromSecsSinceEpoch(emptied.toSecsSinceEpoch(), Qt::UTC);
    theirs.removeIf([&](const MemoryEntry& entry) {
        return !entry.isNote() && entry.date < second && !kept.contains(entry.id);
    });
}

std::function<GuardedFile::WriteOutcome()> ContextStore::wholeWriteElsewhere(BackgroundWrite* write) {
    std::function<GuardedFile::WriteOutcome()> update = m_file.updateElsewhere(
        [writer = &m_writer, write, known = knownDisk(), windows = m_windows, entries = m_entries,
         copy = std::exchange(m_spareEntries, {}),
         journal = m_journal](const std::optional<FileRead>& current) mutable -> std::optional<QByteArray> {
            copy.append(entries.cbegin(), entries.cend());
            entries = {};
            DiskChanges changes = changesOnDisk(known, windows, copy, current, journal);
            known = {};
            if (changes.status == DiskChanges::Status::fileUnreadable || changes.journalUnreadable)
                return std::nullopt;
            journal.removeIfFolded(journal.currentBase());
            if (changes.status == DiskChanges::Status::joined) {
                windows = changes.windows;
                copy = std::move(changes.entries);
                write->joined = DiskChanges{changes.status, false, ownCopy(windows), ownCopyWithRoom(copy)};
                write->joinedNoteTexts.follow(write->joined->entries, 0, write->joined->windows);
            }
            write->written = {ownCopy(std::exchange(windows, {})), std::move(copy)};
            return writer->encode(write->written, QUuid::createUuid());
        },
        [journal = m_journal] { foldedInto(journal); });
    return [update = std::move(update), backup = write->refreshesBackup ? backupPath() : QString()] {
        GuardedFile::WriteOutcome outcome = update();
        // The automatic copy must not keep what was deleted either.
        if (outcome.state == GuardedFile::WriteOutcome::State::written && !backup.isEmpty()
            && QFileInfo::exists(backup))
            AtomicFile::write(backup, outcome.bytes);
        return outcome;
    };
}

void ContextStore::takeInJoined(BackgroundWrite& write) {
    // Changes made while the worker wrote are made again on what it joined.
    const QList<ContextWindow> windows = MergeById::merged(write.windowsTaken, m_windows, write.joined->windows);
    QList<MemoryEntry> entries = std::exchange(write.joined->entries, {});
    const QList<MemoryJournal::Change> meanwhile = m_unwritten.mid(write.changes);
    MemoryJournal::apply(entries, meanwhile);
    notifyWindows(std::exchange(m_windows, windows) != windows);
    ++m_entryEdits;
    // The worker's texts stay true for additions made meanwhile; any other change makes them anew.
    m_noteTexts = std::move(write.joinedNoteTexts);
    if (onlyAdditions(meanwhile))
        m_noteTexts.countAs(m_entryEdits);
    disposeElsewhere(std::exchange(m_entries, std::move(entries)));
    notifyEntries(true);
}

void ContextStore::disposeElsewhere(QList<MemoryEntry> entries) {
    Workers::run([entries = std::move(entries)]() mutable { entries = {}; });
}

void ContextStore::saveDeletion() {
    if (!m_savesInBackground) {
        saveDeletionNow();
        return;
    }
    // No journal line may keep what went: the next write is whole.
    m_removalLinesFirst = (m_removalLinesFirst || m_wholeEdits == m_onDiskWholeEdits) && m_windows == m_onDisk.windows;
    ++m_wholeEdits;
    m_backupDue = true;
    startSave();
}

bool ContextStore::saveDeletionNow() {
    const bool saved = saveWhole();
    if (!QFileInfo::exists(backupPath()))
        return saved;
    const QByteArray bytes = saved ? m_onDiskBytes : m_writer.encode({m_windows, m_entries});
    if (bytes.size() <= AtomicFile::defaultReadCap)
        AtomicFile::write(backupPath(), bytes);
    return saved;
}

QStringList ContextStore::setAsideCopies() const {
    return m_file.setAsideCopies() + Quarantine::copiesIn(m_folder, journalStem());
}

void ContextStore::removeSetAsideCopies() {
    if (setAsideCopies().isEmpty())
        return;
    // The unreadable file itself stays until the next save: it goes too.
    saveDeletion();
    m_file.removeSetAsideCopies();
    for (const QString& copy : Quarantine::copiesIn(m_folder, journalStem()))
        QFile::remove(copy);
}

QString ContextStore::journalStem() {
    return QStringLiteral("context.journal");
}

QString ContextStore::backupPath() const {
    return m_folder + QStringLiteral("/context.backup.json");
}

// Token measure

int ContextStore::estimateTokens(const QString& text) {
    return int(std::ceil(double(Graphemes::count(text)) / charactersPerToken)) + tokenOverhead;
}

QCoro::Task<int> ContextStore::countTokens(QString text) {
    try {
        const int count = co_await SystemLanguageModel::defaultModel().tokenCount(text);
        co_return count + tokenOverhead;
    } catch (const std::exception&) {
        co_return estimateTokens(text);
    }
}

int ContextStore::tokens(const MemoryEntry& entry) {
    return entry.tokens ? *entry.tokens : estimateTokens(entry.text);
}

QCoro::Task<> ContextStore::backfillTokens() {
    QList<QUuid> ids;
    for (const MemoryEntry& entry : m_entries)
        ids.append(entry.id);
    bool stored = false;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QUuid& id = ids[i];
        const auto before = indexOfEntry(id, i);
        if (!before || !m_entries[*before].isNote() || m_entries[*before].tokens)
            continue;
        const int count = co_await countTokens(m_entries[*before].text);
        // The store may have changed while the model counted.
        const auto after = indexOfEntry(id, *before);
        if (!after || m_entries[*after].tokens)
            continue;
        MemoryEntry counted = m_entries.at(*after);
        counted.tokens = count;
        replaceEntry(*after, counted);
        notifyEntries(true);
        stored = true;
    }
    if (stored)
        save();
}

// Windows and notes

QList<MemoryEntry> ContextStore::notes(const ContextWindow& window) const {
    QList<MemoryEntry> found;
    for (const MemoryEntry& entry : m_entries) {
        if (entry.isNote() && entry.windowID == window.id)
            found.append(entry);
    }
    return found;
}

int ContextStore::used(const ContextWindow& window) const {
    return int(qMin<qint64>(noteTexts().used(window.id), std::numeric_limits<int>::max()));
}

const WindowNoteTexts& ContextStore::noteTexts() const {
    m_noteTexts.follow(m_entries, m_entryEdits, m_windows);
    return m_noteTexts;
}

int ContextStore::free(const ContextWindow& window) const {
    return qMax(0, window.capacity - used(window));
}

void ContextStore::ensureCore() {
    if (coreWindow())
        return;
    const QString name = Lang::t(QStringLiteral("Grundwissen"), QStringLiteral("Core knowledge"),
                                 QStringLiteral("Grundkunskap"));
    m_windows.prepend(ContextWindow{QUuid::createUuid(), name, coreCapacity, true});
    notifyWindows(true);
    save();
}

std::optional<ContextWindow> ContextStore::createWindow(const QString& name, int capacity) {
    const QString cleanName = ContextStore::cleanName(name);
    if (cleanName.isEmpty())
        return std::nullopt;
    const ContextWindow window{QUuid::createUuid(), cleanName, capacity, std::nullopt};
    m_windows.append(window);
    notifyWindows(true);
    save();
    return window;
}

void ContextStore::rename(const ContextWindow& window, const QString& name) {
    const QString cleanName = ContextStore::cleanName(name);
    if (cleanName.isEmpty())
        return;
    const qsizetype index = m_windows.indexOf(window);
    if (index < 0)
        return;
    notifyWindows(std::exchange(m_windows[index].name, cleanName) != cleanName);
    save();
}

void ContextStore::deleteWindow(const ContextWindow& window) {
    if (window.isCore())
        return;
    notifyEntries(removeEntries([&](const MemoryEntry& entry) { return entry.windowID == window.id; }) > 0);
    notifyWindows(m_windows.removeIf([&](const ContextWindow& stored) { return stored.id == window.id; }) > 0);
    saveDeletion();
}

QCoro::Task<ContextStore::NoteOutcome> ContextStore::addNote(QString text, ContextWindow window, bool automatic) {
    return addCountedNote(std::move(text), std::move(window), automatic, true);
}

QCoro::Task<ContextStore::NoteOutcome> ContextStore::addNoteBeyondBudget(QString text, ContextWindow window) {
    return addCountedNote(std::move(text), std::move(window), true, false);
}

QCoro::Task<ContextStore::NoteOutcome> ContextStore::addCountedNote(QString text, ContextWindow window, bool automatic,
                                                                    bool withinBudget) {
    const QString note = trimmed(text);
    if (note.isEmpty())
        co_return NoteOutcome::refused;
    const int count = co_await countTokens(note);
    // Measured after the count: the window may have filled up meanwhile.
    if (withinBudget && count > free(window))
        co_return NoteOutcome::refused;
    appendEntry(makeNote(note, window.id, automatic, count));
    notifyEntries(true);
    auto saving = saved();
    co_return co_await saving ? NoteOutcome::saved : NoteOutcome::notSaved;
}

QCoro::Task<ContextStore::NoteOutcome> ContextStore::move(MemoryEntry entry, ContextWindow target) {
    const auto index = indexOfEntry(entry.id);
    if (!index || tokens(entry) > free(target))
        co_return NoteOutcome::refused;
    MemoryEntry moved = m_entries.at(*index);
    const bool changed = std::exchange(moved.windowID, target.id) != target.id;
    replaceEntry(*index, moved);
    notifyEntries(changed);
    auto saving = saved();
    co_return co_await saving ? NoteOutcome::saved : NoteOutcome::notSaved;
}

void ContextStore::remove(const MemoryEntry& entry) {
    notifyEntries(removeEntries([&](const MemoryEntry& stored) { return stored.id == entry.id; }) > 0);
    saveDeletion();
}

void ContextStore::clearNotes(const ContextWindow& window) {
    notifyEntries(removeEntries([&](const MemoryEntry& entry) {
        return entry.isNote() && entry.windowID == window.id;
    }) > 0);
    saveDeletion();
}

QCoro::Task<> ContextStore::replaceAutoNotes(ContextWindow window, QStringList texts) {
    notifyEntries(removeEntries([&](const MemoryEntry& entry) {
        return entry.windowID == window.id && entry.automatic == true;
    }) > 0);
    // Not clamped: notes the user wrote may already exceed the capacity.
    int remaining = window.capacity - used(window);
    QStringList candidates;
    for (const QString& text : texts) {
        if (const QString candidate = trimmed(text); !candidate.isEmpty())
            candidates.append(candidate);
    }
    QList<std::pair<QString, int>> kept;
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        const int count = co_await countTokens(candidates[i]);
        if (count > remaining)
            continue;
        kept.prepend({candidates[i], count});
        remaining -= count;
    }
    for (const auto& [text, count] : kept)
        appendEntry(makeNote(text, window.id, true, count));
    notifyEntries(!kept.isEmpty());
    // Condensed, not deleted: a learning turn writes it with its exchange, on a worker.
    save();
}

void ContextStore::replaceAllNotes(const ContextWindow& window, const QList<std::pair<QString, int>>& notes) {
    const bool removed = removeEntries([&](const MemoryEntry& entry) {
        return entry.isNote() && entry.windowID == window.id;
    }) > 0;
    for (const auto& [text, count] : notes)
        appendEntry(makeNote(text, window.id, true, count));
    notifyEntries(removed || !notes.isEmpty());
    saveDeletion();
}

bool ContextStore::isProfileFact(const QString& text) {
    static const Regex pattern(profileFactPattern);
    return pattern.matches(text);
}

QList<MemoryEntry> ContextStore::coreSuggestions() const {
    const auto core = coreWindow();
    if (!core)
        return {};
    QSet<QString> seen;
    for (const MemoryEntry& note : notes(*core))
        seen.insert(TextFold::lower(note.text));
    QList<MemoryEntry> suggestions;
    for (const MemoryEntry& entry : m_entries) {
        if (!entry.isNote() || entry.windowID == core->id || !isProfileFact(entry.text))
            continue;
        const QString lowered = TextFold::lower(entry.text);
        if (seen.contains(lowered))
            continue;
        seen.insert(lowered);
        suggestions.append(entry);
    }
    return suggestions;
}

// Memory text

QString ContextStore::contextText(const QSet<QUuid>& windowIDs) const {
    QString text;
    const WindowNoteTexts& notes = noteTexts();
    if (const auto core = coreWindow()) {
        if (const std::optional<QString> coreNotes = notes.withinBudget(core->id))
            text += QStringLiteral("Grundwissen über den Nutzer (gilt immer): ") + *coreNotes + QStringLiteral(". ");
    }
    for (const ContextWindow& window : m_windows) {
        if (window.isCore() || !windowIDs.contains(window.id))
            continue;
        if (const std::optional<QString> windowNotes = notes.withinBudget(window.id))
            text += QStringLiteral("Kontext »") + window.name + QStringLiteral("«: ") + *windowNotes + QStringLiteral(". ");
    }
    return text;
}

QList<MemoryEntry> ContextStore::notesWithinBudget(const ContextWindow& window) const {
    QList<MemoryEntry> taken;
    for (const qsizetype index : indexesWithinBudget(window))
        taken.append(m_entries[index]);
    return taken;
}

// An imported backup may hold far more than a window's budget; the model is sent no more.
// Positions in m_entries: a copy of every note costs more than the text itself.
QList<qsizetype> ContextStore::indexesWithinBudget(const ContextWindow& window) const {
    QList<qsizetype> taken;
    qint64 remaining = window.capacity;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const MemoryEntry& entry = m_entries[i];
        if (!entry.isNote() || entry.windowID != window.id)
            continue;
        const int cost = tokens(entry);
        if (cost > remaining)
            continue;
        taken.append(i);
        remaining -= cost;
    }
    return taken;
}

// Archive

QString ContextStore::exchange(const QString& question, const QString& answer) {
    return QStringLiteral("Nutzer: ") + shortened(question) + QStringLiteral("\nKI: ") + shortened(answer);
}

void ContextStore::archive(const QString& exchange) {
    const QString text = trimmed(exchange);
    if (text.isEmpty())
        return;
    appendEntry(MemoryEntry{QUuid::createUuid(), now(), MemoryEntry::Kind::chat, text,
                            std::nullopt, std::nullopt, std::nullopt});
    notifyEntries(true);
    save();
}

void ContextStore::clearChats() {
    m_chatsCleared = true;
    m_chatsClearedAt = now();
    notifyEntries(removeEntries([](const MemoryEntry& entry) { return !entry.isNote(); }) > 0);
    saveDeletion();
}

void ContextStore::removeExchanges(const QSet<QString>& texts) {
    const auto archived = [&](const MemoryEntry& entry) { return !entry.isNote() && texts.contains(entry.text); };
    if (texts.isEmpty() || std::none_of(m_entries.cbegin(), m_entries.cend(), archived))
        return;
    notifyEntries(removeEntries(archived) > 0);
    saveDeletion();
}

QString ContextStore::search(const QString& keywords, Zeitraum range) const {
    return ArchiveSearch::search(m_entries, keywords, range, m_clock());
}

// Backup

QByteArray ContextStore::exportData() const {
    return MemoryFile::encodeBackup({m_windows, m_entries});
}

std::optional<QString> ContextStore::importData(const QByteArray& data) {
    finishBackgroundWrite();
    auto content = MemoryFile::decode(data, MemoryFile::DateForm::iso8601);
    if (!content)
        content = MemoryFile::decode(data, MemoryFile::DateForm::referenceSeconds);
    if (!content)
        return std::nullopt;

    QSet<QUuid> knownWindows;
    for (const ContextWindow& window : m_windows)
        knownWindows.insert(window.id);
    QSet<QUuid> knownEntries;
    for (const MemoryEntry& entry : m_entries)
        knownEntries.insert(entry.id);

    std::optional<QUuid> importedCore;
    QList<ContextWindow> newWindows;
    for (ContextWindow window : content->windows) {
        if (window.isCore() && !importedCore)
            importedCore = window.id;
        if (window.isCore() || knownWindows.contains(window.id))
            continue;
        // The name enters the model's instructions and the screens.
        window.name = cleanName(window.name);
        if (window.name.isEmpty())
            window.name = QStringLiteral("Importiert");
        newWindows.append(window);
    }
    const auto core = coreWindow();
    QList<MemoryEntry> newEntries;
    int notesAdded = 0;
    for (MemoryEntry entry : content->entries) {
        if (knownEntries.contains(entry.id))
            continue;
        // The backup's core notes join this store's core window.
        if (importedCore && core && entry.windowID == importedCore)
            entry.windowID = core->id;
        notesAdded += entry.isNote() ? 1 : 0;
        newEntries.append(entry);
    }

    if (const std::optional<QString> refusal = importRefusal(*content, newWindows, newEntries))
        return refusal;

    m_windows.append(newWindows);
    notifyWindows(!newWindows.isEmpty());
    for (const MemoryEntry& entry : newEntries)
        appendEntry(entry);
    notifyEntries(!newEntries.isEmpty());
    if (!saveNow())
        return lastError();
    return QStringLiteral("Importiert: %1 Fenster, %2 Notizen, %3 Gespräche.")
               .arg(newWindows.size())
               .arg(notesAdded)
               .arg(newEntries.size() - notesAdded)
           + overBudgetNote();
}

// Why a backup is not taken in, nothing changed: records that share an id (a delete of one
// would take the other), or more than the memory file can hold and be read back.
std::optional<QString> ContextStore::importRefusal(const MemoryFile::Content& content,
                                                   const QList<ContextWindow>& newWindows,
                                                   const QList<MemoryEntry>& newEntries) {
    if (MemoryFile::hasSharedIds(content)) {
        return Lang::t(QStringLiteral("Import fehlgeschlagen: In der Sicherung tragen mehrere Fenster oder Einträge "
                                      "dieselbe Kennung. Nichts wurde geändert."),
                       QStringLiteral("Import failed: several windows or entries in the backup share an id. Nothing "
                                      "was changed."),
                       QStringLiteral("Importen misslyckades: flera fönster eller poster i säkerhetskopian har samma "
                                      "id. Inget ändrades."));
    }
    const qint64 size = m_writer.encode({m_windows + newWindows, m_entries + newEntries}).size();
    if (size > AtomicFile::defaultReadCap) {
        const QString cap = megabytes(AtomicFile::defaultReadCap);
        return Lang::t(QStringLiteral("Import fehlgeschlagen: Mit dieser Sicherung würde das Gedächtnis größer als %1 MB "
                                      "und ließe sich nicht mehr lesen. Nichts wurde geändert."),
                       QStringLiteral("Import failed: with this backup the memory would grow beyond %1 MB and could no "
                                      "longer be read. Nothing was changed."),
                       QStringLiteral("Importen misslyckades: med den här säkerhetskopian skulle minnet bli större än %1 "
                                      "MB och inte längre gå att läsa. Inget ändrades."))
            .arg(cap);
    }
    return std::nullopt;
}

// The windows whose notes pass their budget, which the memory text cuts to it.
QString ContextStore::overBudgetNote() const {
    QStringList over;
    for (const ContextWindow& window : m_windows) {
        if (const int inUse = used(window); inUse > window.capacity)
            over.append(QStringLiteral("»") + window.name + QStringLiteral("« ") + QString::number(inUse)
                        + QStringLiteral(" von ") + QString::number(window.capacity) + QStringLiteral(" Tokens"));
    }
    if (over.isEmpty())
        return QString();
    return QStringLiteral(" Über dem Budget, die KI bekommt davon nur, was hineinpasst: ") + over.join(QStringLiteral(", "))
           + u'.';
}

// Helpers

QString ContextStore::cleanName(const QString& name) {
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || (category == QChar::Other_Control && c.isSpace()))
            clean += u' ';
        else if (category != QChar::Other_Control)
            clean += c;
    }
    return trimmed(clean);
}

std::optional<qsizetype> ContextStore::indexOfEntry(const QUuid& id, qsizetype likely) const {
    // Where it stood when last seen, mostly still: a walk over many entries looks up each in turn.
    if (likely >= 0 && likely < m_entries.size() && m_entries[likely].id == id)
        return likely;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            return i;
    }
    return std::nullopt;
}

MemoryEntry ContextStore::makeNote(const QString& text, const QUuid& windowID, bool automatic, int tokens) const {
    return MemoryEntry{QUuid::createUuid(), now(), MemoryEntry::Kind::note, text, windowID,
                       automatic ? std::optional<bool>(true) : std::nullopt, tokens};
}

QDateTime ContextStore::now() const {
    // Kept in UTC: a local time would go through the C library's time zone rules on every
    // save and every comparison with the dates read from the file.
    return m_clock().toUTC();
}

void ContextStore::notifyWindows(bool changed) {
    if (changed)
        emit windowsChanged();
}

void ContextStore::notifyEntries(bool changed) {
    if (changed)
        emit entriesChanged();
}
