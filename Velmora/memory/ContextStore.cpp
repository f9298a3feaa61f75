#include "memory/ContextStore.h"

#include "engine/Lang.h"
#include "memory/ArchiveSearch.h"
#include "memory/MemoryFile.h"
#include "memory/MergeById.h"
#include "platform/lm/SystemLanguageModel.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "platform/store/RegularFile.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <cmath>
#include <exception>
#include <limits>

namespace {
constexpr double charactersPerToken = 4.8;
constexpr int tokenOverhead = 2;
constexpr int migratedWindowCapacity = 1500;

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

QString joinedNotes(const QList<MemoryEntry>& notes) {
    QStringList texts;
    for (const MemoryEntry& note : notes)
        texts.append(note.text);
    return texts.join(QStringLiteral("; ")) + QStringLiteral(". ");
}
}

QList<ContextStore::WindowSize> ContextStore::sizes() {
    return {{QStringLiteral("Klein"), 500}, {QStringLiteral("Mittel"), 1000}, {QStringLiteral("Groß"), 1500}};
}

ContextStore& ContextStore::shared() {
    // Lives until the process ends; every change is already on disk by then.
    static ContextStore* const store = new ContextStore(DataFolder::path());
    return *store;
}

ContextStore::ContextStore(const QString& folder, Clock clock, QObject* parent)
    : QObject(parent),
      m_folder(folder),
      m_clock(std::move(clock)),
      m_file(folder, QStringLiteral("context"), [this] { emit errorChanged(); }) {
    load();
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
    ensureCore();
}

void ContextStore::adoptFileContent(const QByteArray& bytes) {
    if (auto content = MemoryFile::decode(bytes, MemoryFile::DateForm::referenceSeconds)) {
        m_writer.adopt(bytes, *content);
        m_onDisk = *content;
        m_windows = std::move(content->windows);
        m_entries = std::move(content->entries);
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
    m_entries = std::move(entries);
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
        m_onDisk = *content;
        m_windows = std::move(content->windows);
        m_entries = std::move(content->entries);
    }
}

bool ContextStore::save() {
    QByteArray written;
    const bool saved = m_file.update([&](const FileRead& current) {
        takeInChangesOnDisk(current);
        written = m_writer.encode({m_windows, m_entries});
        return std::optional<QByteArray>(written);
    });
    if (!saved)
        return false;
    m_onDiskBytes = written;
    m_onDisk = {m_windows, m_entries};
    return true;
}

void ContextStore::takeInChangesOnDisk(const FileRead& current) {
    if (current.status != ReadStatus::read || current.bytes == m_onDiskBytes)
        return;
    const auto theirs = MemoryFile::decode(current.bytes, MemoryFile::DateForm::referenceSeconds);
    if (!theirs) {
        m_file.setAside(m_clock());
        return;
    }
    const QList<ContextWindow> windows = MergeById::merged(m_onDisk.windows, m_windows, theirs->windows);
    const QList<MemoryEntry> entries = MergeById::merged(m_onDisk.entries, m_entries, theirs->entries);
    notifyWindows(std::exchange(m_windows, windows) != windows);
    notifyEntries(std::exchange(m_entries, entries) != entries);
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
    for (const QUuid& id : ids) {
        const auto before = indexOfEntry(id);
        if (!before || !m_entries[*before].isNote() || m_entries[*before].tokens)
            continue;
        const int count = co_await countTokens(m_entries[*before].text);
        // The store may have changed while the model counted.
        const auto after = indexOfEntry(id);
        if (!after || m_entries[*after].tokens)
            continue;
        m_entries[*after].tokens = count;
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
    qint64 sum = 0;
    for (const MemoryEntry& entry : m_entries) {
        if (entry.isNote() && entry.windowID == window.id)
            sum += tokens(entry);
    }
    return int(qMin<qint64>(sum, std::numeric_limits<int>::max()));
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
    const QString cleanName = trimmed(name);
    if (cleanName.isEmpty())
        return std::nullopt;
    const ContextWindow window{QUuid::createUuid(), cleanName, capacity, std::nullopt};
    m_windows.append(window);
    notifyWindows(true);
    save();
    return window;
}

void ContextStore::rename(const ContextWindow& window, const QString& name) {
    const QString cleanName = trimmed(name);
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
    notifyEntries(m_entries.removeIf([&](const MemoryEntry& entry) { return entry.windowID == window.id; }) > 0);
    notifyWindows(m_windows.removeIf([&](const ContextWindow& stored) { return stored.id == window.id; }) > 0);
    save();
}

QCoro::Task<ContextStore::NoteOutcome> ContextStore::addNote(QString text, ContextWindow window, bool automatic) {
    const QString note = trimmed(text);
    if (note.isEmpty())
        co_return NoteOutcome::refused;
    const int count = co_await countTokens(note);
    // Measured after the count: the window may have filled up meanwhile.
    if (count > free(window))
        co_return NoteOutcome::refused;
    m_entries.append(makeNote(note, window.id, automatic, count));
    notifyEntries(true);
    co_return save() ? NoteOutcome::saved : NoteOutcome::notSaved;
}

ContextStore::NoteOutcome ContextStore::move(const MemoryEntry& entry, const ContextWindow& target) {
    const auto index = indexOfEntry(entry.id);
    if (!index || tokens(entry) > free(target))
        return NoteOutcome::refused;
    notifyEntries(std::exchange(m_entries[*index].windowID, target.id) != target.id);
    return save() ? NoteOutcome::saved : NoteOutcome::notSaved;
}

void ContextStore::remove(const MemoryEntry& entry) {
    notifyEntries(m_entries.removeIf([&](const MemoryEntry& stored) { return stored.id == entry.id; }) > 0);
    save();
}

void ContextStore::clearNotes(const ContextWindow& window) {
    notifyEntries(m_entries.removeIf([&](const MemoryEntry& entry) {
        return entry.isNote() && entry.windowID == window.id;
    }) > 0);
    save();
}

QCoro::Task<> ContextStore::replaceAutoNotes(ContextWindow window, QStringList texts) {
    notifyEntries(m_entries.removeIf([&](const MemoryEntry& entry) {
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
        m_entries.append(makeNote(text, window.id, true, count));
    notifyEntries(!kept.isEmpty());
    save();
}

void ContextStore::replaceAllNotes(const ContextWindow& window, const QList<std::pair<QString, int>>& notes) {
    const bool removed = m_entries.removeIf([&](const MemoryEntry& entry) {
        return entry.isNote() && entry.windowID == window.id;
    }) > 0;
    for (const auto& [text, count] : notes)
        m_entries.append(makeNote(text, window.id, true, count));
    notifyEntries(removed || !notes.isEmpty());
    save();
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
    if (const auto core = coreWindow()) {
        if (const auto coreNotes = notes(*core); !coreNotes.isEmpty())
            text += QStringLiteral("Grundwissen über den Nutzer (gilt immer): ") + joinedNotes(coreNotes);
    }
    for (const ContextWindow& window : m_windows) {
        if (window.isCore() || !windowIDs.contains(window.id))
            continue;
        if (const auto windowNotes = notes(window); !windowNotes.isEmpty())
            text += QStringLiteral("Kontext »") + window.name + QStringLiteral("«: ") + joinedNotes(windowNotes);
    }
    return text;
}

// Archive

void ContextStore::archive(const QString& exchange) {
    const QString text = trimmed(exchange);
    if (text.isEmpty())
        return;
    m_entries.append(MemoryEntry{QUuid::createUuid(), now(), MemoryEntry::Kind::chat, text,
                                 std::nullopt, std::nullopt, std::nullopt});
    notifyEntries(true);
    save();
}

void ContextStore::clearChats() {
    notifyEntries(m_entries.removeIf([](const MemoryEntry& entry) { return !entry.isNote(); }) > 0);
    save();
}

QString ContextStore::search(const QString& keywords, Zeitraum range) const {
    return ArchiveSearch::search(m_entries, keywords, range, m_clock());
}

// Backup

QByteArray ContextStore::exportData() const {
    return MemoryFile::encodeBackup({m_windows, m_entries});
}

std::optional<QString> ContextStore::importData(const QByteArray& data) {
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
    for (const ContextWindow& window : content->windows) {
        if (window.isCore() && !importedCore)
            importedCore = window.id;
        if (!window.isCore() && !knownWindows.contains(window.id))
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

    m_windows.append(newWindows);
    notifyWindows(!newWindows.isEmpty());
    m_entries.append(newEntries);
    notifyEntries(!newEntries.isEmpty());
    if (!save())
        return lastError();
    return QStringLiteral("Importiert: %1 Fenster, %2 Notizen, %3 Gespräche.")
        .arg(newWindows.size())
        .arg(notesAdded)
        .arg(newEntries.size() - notesAdded);
}

// Helpers

std::optional<qsizetype> ContextStore::indexOfEntry(const QUuid& id) const {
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
