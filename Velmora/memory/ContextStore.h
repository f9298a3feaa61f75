#pragma once

#include "memory/Clock.h"
#include "memory/ContextWindow.h"
#include "memory/GuardedFile.h"
#include "memory/MemoryEntry.h"
#include "memory/MemoryFile.h"
#include "memory/MemoryFileWriter.h"
#include "memory/MemoryJournal.h"
#include "memory/WindowNoteTexts.h"
#include "memory/Zeitraum.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

// The assistant's memory: context windows with their notes, and the archive of past
// exchanges. Kept in "context.json" in the data folder, written whole after a change of the
// windows or a delete, while entries added, edited or removed otherwise go as lines into the
// journal beside it until it is due. Another process (a command-line question while the app runs) may write the file
// too: each save first takes in what changed on disk since this store last read or wrote
// it. Belongs to the main thread; a chat turn's write may run on a worker, and so may every
// save of a store whose thread must answer at once (the window's).
class ContextStore : public QObject {
    Q_OBJECT

public:
    struct WindowSize {
        QString name;
        int tokens = 0;
        bool operator==(const WindowSize&) const = default;
    };

    // What became of a note: stored and on disk; refused (an empty text, or no room in the
    // window); or kept in memory while the file could not be written, lastError() says why.
    enum class NoteOutcome { saved, refused, notSaved };

    // While one is open, changes are written once, when the last one closes: a chat turn
    // archives and learns with a single write of the file. Deletes and imports are written at once.
    class SaveBatch {
    public:
        explicit SaveBatch(ContextStore& store);
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;
        // Writes what the batch held back; false when the file was not written (lastError() says why).
        bool close();
        // The same, with the file encoded and written on a worker while the window goes on.
        QCoro::Task<bool> closeInBackground();

    private:
        ContextStore* m_store;
    };

    static constexpr int coreCapacity = 400;
    // The size presets the memory screens offer, smallest first.
    static QList<WindowSize> sizes();

    static ContextStore& shared();
    // Whether this process has read the memory yet.
    static bool isSharedLoaded();
    // Archives in the shared memory; while no one in this process read it, as a line of the
    // journal, without reading the memory. False when the exchange was not saved.
    static bool archiveShared(const QString& exchange);
    // Why this process's last archived exchange did not reach the disk; empty when it did.
    static QString archiveError();
    // What became of an exchange archived without reading the memory: a line of the journal;
    // not written; or left to a store that reads the memory, as no window folded the journal for long.
    enum class UnreadArchive { appended, notWritten, overdue };
    // Adds the exchange to the journal of the memory in `folder` without reading the memory.
    static UnreadArchive archiveUnread(const QString& folder, const QString& exchange, const Clock& clock = systemClock());
    // Loads "context.json" from the folder; tests pass their own folder and clock.
    explicit ContextStore(const QString& folder, Clock clock = systemClock(), QObject* parent = nullptr);
    ~ContextStore() override;

    // On: every save, deletes too, is written on a worker while the caller goes on, and a
    // failure shows in lastError(); the quit writes what is still waiting. Off: a save has
    // reached the disk when it returns, as a command that ends right after needs.
    // A whole write the start found due (a delete a crash cut short) begins then on a worker.
    void setSavesInBackground(bool inBackground);

    QList<ContextWindow> windows() const { return m_windows; }
    QList<MemoryEntry> entries() const { return m_entries; }
    // Counts the changes to the entries other than appends: what a reader derived from them
    // stays true while it does not change, but for the entries appended since.
    quint64 entryEdits() const { return m_entryEdits; }
    std::optional<ContextWindow> coreWindow() const;
    QList<ContextWindow> regularWindows() const;
    // Why changes are not reaching the disk; empty while they are.
    QString lastError() const { return m_file.lastError(); }
    // Where the unreadable file found at start was set aside; empty when none was.
    QString setAsidePath() const { return m_file.setAsidePath(); }
    // The folder of "context.json".
    QString folder() const { return m_folder; }
    // The unreadable files set aside so far that still lie in the data folder.
    QStringList setAsideCopies() const;
    void removeSetAsideCopies();

    // Token measure: ceil(characters / 4.8) + 2, or the model's count + 2.
    static int estimateTokens(const QString& text);
    static QCoro::Task<int> countTokens(QString text);
    // The stored count, else the estimate.
    static int tokens(const MemoryEntry& entry);
    // Gives every note without a stored count the model's count, then saves once.
    QCoro::Task<> backfillTokens();

    QList<MemoryEntry> notes(const ContextWindow& window) const;
    int used(const ContextWindow& window) const;
    int free(const ContextWindow& window) const;

    void ensureCore();
    std::optional<ContextWindow> createWindow(const QString& name, int capacity);
    // Only when `window` still equals the stored record in every field.
    void rename(const ContextWindow& window, const QString& name);
    // Removes a regular window with its notes; the core window stays.
    void deleteWindow(const ContextWindow& window);

    // Refused for an empty text or one that does not fit the window's free budget.
    QCoro::Task<NoteOutcome> addNote(QString text, ContextWindow window, bool automatic);
    // An automatic note kept beyond the window's budget: a fact a full window could not
    // condense with its notes. The memory text still takes only what fits.
    QCoro::Task<NoteOutcome> addNoteBeyondBudget(QString text, ContextWindow window);
    QCoro::Task<NoteOutcome> move(MemoryEntry entry, ContextWindow target);
    void remove(const MemoryEntry& entry);
    void clearNotes(const ContextWindow& window);
    // Swaps the window's automatic notes for those texts that fit, later texts first.
    QCoro::Task<> replaceAutoNotes(ContextWindow window, QStringList texts);
    // Every note of the window becomes one of `notes` (text and token count), unbudgeted.
    void replaceAllNotes(const ContextWindow& window, const QList<std::pair<QString, int>>& notes);

    static bool isProfileFact(const QString& text);
    // Profile facts from regular windows that the core window does not hold yet.
    QList<MemoryEntry> coreSuggestions() const;

    // The memory paragraph for a chat's instructions: core notes, then the notes of the
    // chosen windows, each window's notes within its budget.
    QString contextText(const QSet<QUuid>& windowIDs) const;
    // The notes of the window the memory text takes: in stored order, those that fit its budget.
    QList<MemoryEntry> notesWithinBudget(const ContextWindow& window) const;

    // The text an exchange is archived as, a long question or answer shortened.
    static QString exchange(const QString& question, const QString& answer);
    void archive(const QString& exchange);
    // Deletes the archived exchanges with these texts, as when their chat is deleted.
    void removeExchanges(const QSet<QString>& texts);
    void clearChats();
    QString search(const QString& keywords, Zeitraum range) const;

    QByteArray exportData() const;
    // Adds what the backup holds and the store lacks; nullopt, with nothing changed,
    // when the bytes are no backup.
    // A failed save gives lastError() in place of the summary.
    std::optional<QString> importData(const QByteArray& data);

signals:
    void windowsChanged();
    void entriesChanged();
    void errorChanged();

private:
    QCoro::Task<NoteOutcome> addCountedNote(QString text, ContextWindow window, bool automatic, bool withinBudget);
    void load();
    // What the journal adds to the file just read.
    void takeInJournal();
    // The journal's lines for the memory file `base`; one that is no entry sets the journal aside.
    MemoryJournal::Read readJournal(const MemoryJournal::Base& base, qint64 from);
    // After the file was replaced with one that holds the journal's entries.
    static void foldedInto(const MemoryJournal& journal);
    static QString journalStem();
    static QString& unreadArchiveError();
    // The entries for a change the journal cannot take as lines: the next write is whole.
    QList<MemoryEntry>& editedEntries();
    // Changes that the journal takes as lines.
    void appendEntry(const MemoryEntry& entry);
    qsizetype removeEntries(const std::function<bool(const MemoryEntry&)>& which);
    void replaceEntry(qsizetype index, const MemoryEntry& entry);
    // Since the last write, only entries changed, and each change can go as a line of the journal.
    bool linesWillDo() const;
    // A delete's removals go to the journal before its whole write: the one short sync that
    // keeps what went gone after a crash, while the whole file takes long to write.
    bool removalsGoFirst() const;
    // Something no journal line takes is still to be written.
    bool wholeWriteDue() const;
    // Writes the changes as lines of the journal; false when they must go in a whole write.
    bool appendToJournal();
    // What an append under the lock found and left: the lines another process appended since
    // this store last read or wrote the journal, and the journal's size after the append.
    struct Appended {
        QList<MemoryJournal::Change> theirs;
        qint64 journalSize = 0;
    };
    // The append under the lock, taking in what another process appended meanwhile.
    std::function<bool(bool fileUnchanged)> journalAppend(const QList<MemoryJournal::Change>& changes,
                                                          Appended* appended) const;
    void journalAppended(const QList<MemoryJournal::Change>& changes, const Appended& appended);
    // Another process's lines that a write of this store took in: they join the entries.
    void takeInTheirLines(QList<MemoryJournal::Change> theirs);
    // The lines another process appended beyond `known`, read under the lock; nullopt when the
    // journal is not the one this store knows (begun anew, or with a line no one can read).
    static std::optional<QList<MemoryJournal::Change>> theirLines(const MemoryJournal& journal, qint64 known);
    // The disk as this store last read or wrote it, for a merge on any thread.
    struct KnownDisk {
        MemoryFile::Content onDisk;
        QByteArray onDiskBytes;
        // The journal's changes beyond onDisk, and its bytes that were read or written.
        QList<MemoryJournal::Change> journalChanges;
        qint64 journalKnown = 0;
        bool chatsCleared = false;
        std::optional<QDateTime> chatsClearedAt;
    };
    KnownDisk knownDisk() const;
    // `windows` and `entries` joined with what another process saved since `known`.
    struct DiskChanges {
        // `none`: the disk is as known; `fileUnreadable`: the file must be set aside, nothing joined.
        enum class Status { none, joined, fileUnreadable };
        Status status = Status::none;
        // A journal line no one can read: the journal must be set aside before it goes.
        bool journalUnreadable = false;
        QList<ContextWindow> windows;
        QList<MemoryEntry> entries;
    };
    // `current` is the file when it is not the one `known` names.
    static DiskChanges changesOnDisk(const KnownDisk& known, const QList<ContextWindow>& windows,
                                     const QList<MemoryEntry>& entries, const std::optional<FileRead>& current,
                                     const MemoryJournal& journal);
    static void removeExchangesArchivedBefore(const QDateTime& emptied, const QList<MemoryEntry>& ours,
                                              QList<MemoryEntry>& theirs);
    void adoptFileContent(const QByteArray& bytes);
    void migrate(QList<MemoryEntry> entries);
    void recover();
    // False when the file was not written; lastError() says why. Held back while a batch is open.
    bool save();
    // save() for a caller that learns the outcome once the write ended.
    QCoro::Task<bool> saved();
    // Without a batch: on a worker when saves go there, else at once.
    bool startSave();
    // Writes on workers, one write at a time, until no save waits.
    QCoro::Task<> writePending();
    bool hasUnwrittenChanges() const;
    bool saveNow();
    // The whole file, whatever changed: a delete must leave no trace in it.
    bool saveWhole();
    bool closeBatch();
    QCoro::Task<bool> saveInBackground();
    QCoro::Task<bool> runningWritesFinished();
    // A write on a worker: the worker's own copy of what it writes, and what became of it once taken in.
    struct BackgroundWrite {
        MemoryFile::Content written;
        quint64 wholeEdits = 0;
        // The unwritten changes the write holds: the first so many.
        qsizetype changes = 0;
        // For lines appended to the journal instead: the changes, and what the append found and left.
        std::optional<QList<MemoryJournal::Change>> lines;
        Appended appended;
        // The windows the whole write began from, and what it joined with another process's
        // save: the windows, and the store's own copy of the entries.
        QList<ContextWindow> windowsTaken;
        std::optional<DiskChanges> joined;
        // The joined entries' note texts, made on the worker too.
        WindowNoteTexts joinedNoteTexts;
        // After a delete: the automatic copy is written too.
        bool refreshesBackup = false;
        QFuture<GuardedFile::WriteOutcome> future;
        std::optional<bool> saved;
    };
    std::shared_ptr<BackgroundWrite> appendInBackground();
    // The whole file, merged on the worker with what another process saved meanwhile.
    std::function<GuardedFile::WriteOutcome()> wholeWriteElsewhere(BackgroundWrite* write);
    // What a whole write joined, with the changes made while it ran on top.
    void takeInJoined(BackgroundWrite& write);
    // Freeing a whole memory's records would hold the window's thread: a worker does it.
    static void disposeElsewhere(QList<MemoryEntry> entries);
    // Waits for the write to end, unless it did, and takes in what it did; false when the
    // file was not written.
    bool finishWrite(std::shared_ptr<BackgroundWrite> write);
    // Before anything else writes the file or uses the writer.
    void finishBackgroundWrite();
    void saveBeforeQuit();
    // After a delete: the automatic copy of the file must not keep what the user deleted.
    void saveDeletion();
    bool saveDeletionNow();
    // A window name without control characters: line breaks and tabs become spaces.
    static QString cleanName(const QString& name);
    std::optional<QString> importRefusal(const MemoryFile::Content& content, const QList<ContextWindow>& newWindows,
                                         const QList<MemoryEntry>& newEntries);
    QString overBudgetNote() const;
    // Joins the changes another process saved since this store's last read or write.
    // `current` is the file when it is not the one this store knows.
    void takeInChangesOnDisk(const std::optional<FileRead>& current);
    QString backupPath() const;

    // Where in m_entries the notes of notesWithinBudget() stand.
    QList<qsizetype> indexesWithinBudget(const ContextWindow& window) const;
    const WindowNoteTexts& noteTexts() const;
    std::optional<qsizetype> indexOfEntry(const QUuid& id, qsizetype likely = -1) const;
    QDateTime now() const;
    MemoryEntry makeNote(const QString& text, const QUuid& windowID, bool automatic, int tokens) const;
    void notifyWindows(bool changed);
    void notifyEntries(bool changed);

    QString m_folder;
    Clock m_clock;
    GuardedFile m_file;
    QList<ContextWindow> m_windows;
    QList<MemoryEntry> m_entries;
    // The file as this store last read or wrote it. Its entries never share memory with
    // m_entries: a change of those would copy them all on the window's thread.
    QByteArray m_onDiskBytes;
    MemoryFile::Content m_onDisk;
    MemoryJournal m_journal;
    // The journal's changes beyond m_onDisk that this store read or wrote.
    QList<MemoryJournal::Change> m_journalChanges;
    // The changes of the entries not on disk yet, in their order.
    QList<MemoryJournal::Change> m_unwritten;
    // The journal's bytes this store read or wrote: what lies beyond came from another process.
    qint64 m_journalKnown = 0;
    // The archive was emptied and the file not written since: what another process archived
    // before goes too, from its journal lines or its write of the file.
    bool m_chatsCleared = false;
    // When this store last emptied the archive: a write of another process that was under way
    // then may bring exchanges archived before it, which go too.
    std::optional<QDateTime> m_chatsClearedAt;
    // Counts the changes to the entries other than appends.
    quint64 m_entryEdits = 1;
    // Counts the changes no journal line takes; m_onDisk's count is the one it matches.
    quint64 m_wholeEdits = 1;
    quint64 m_onDiskWholeEdits = 0;
    mutable WindowNoteTexts m_noteTexts;
    // Used by the worker while a background write runs.
    MemoryFileWriter m_writer;
    std::shared_ptr<BackgroundWrite> m_backgroundWrite;
    // Emptied, its memory kept for the next background write's copy.
    QList<MemoryEntry> m_spareEntries;
    int m_openBatches = 0;
    bool m_savePending = false;
    bool m_savesInBackground = false;
    bool m_writingPending = false;
    // A delete not written yet: the next whole write refreshes the automatic copy.
    bool m_backupDue = false;
    // Since the last whole write, only deletes of entries need one: their removals may go as lines first.
    bool m_removalLinesFirst = false;
    // A batch left open (a model that never answers) holds nothing back for long.
    QTimer m_heldSave;
};
