/*
 * Checks how a ContextStore exports its memory as JSON and takes such documents back in. Most
 * tests start from a freshly opened store, feed importData a backup and compare the returned
 * German summary line with the windows and entries now held. The summary counts what was added, so
 * zeros mean that the records were already there. Tests of loading write context.json first and
 * then open a second store, because the fixture's own store was opened before the test body ran.
 */
#include "MemoryTesting.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"

using namespace MemoryTesting;

namespace {
const QUuid otherCoreID(QStringLiteral("C1000000-0000-4000-8000-0000000000C1"));
// The id of the window "Garten" in backup-other-install.json. Tests use it to find that window's
// notes after an import, so it has to match the fixture.
const QUuid gardenID(QStringLiteral("C2000000-0000-4000-8000-0000000000C2"));

class Backup : public MemoryTest {
protected:
    // Initialised after the MemoryTest base, so its folder already exists. The store starts with
    // the core window and no other.
    std::unique_ptr<ContextStore> store = openStore();
};
}

TEST_F(Backup, ExportsAnIndentedDocumentWithSortedKeysAndIsoDatesInWholeSeconds) {
    folder.write("context.json", fixture("context-current.json"));
    const auto loaded = openStore();

    const QByteArray exported = loaded->exportData();

    // Comparing parsed JSON ignores whitespace and key order, so the two checks below look at the
    // raw bytes: four spaces of indent, and "capacity" ahead of "core".
    EXPECT_EQ(json(exported), json(fixture("context-current.export.json")));
    EXPECT_TRUE(exported.startsWith("{\n    \"entries\": [\n"));
    EXPECT_LT(exported.indexOf("\"capacity\""), exported.indexOf("\"core\""));
}

TEST_F(Backup, ImportingTheStoresOwnExportAddsNothing) {
    const ContextWindow travel = addWindow(*store, "Reise", 1000);
    ASSERT_TRUE(addNote(*store, "Flug am 3. Mai", travel));
    store->archive("Nutzer: a\nKI: b");
    const QList<ContextWindow> windows = store->windows();
    const QList<MemoryEntry> entries = store->entries();

    // The line must report zeros, and the lists must also stay equal, so a reordered or altered
    // record would fail even if nothing was added.
    EXPECT_EQ(store->importData(store->exportData()), "Importiert: 0 Fenster, 0 Notizen, 0 Gespräche.");
    EXPECT_EQ(store->windows(), windows);
    EXPECT_EQ(store->entries(), entries);
}

TEST_F(Backup, ImportFromAnotherInstallationAddsItsWindowsAndMergesItsCoreNotes) {
    const ContextWindow core = *store->coreWindow();
    ASSERT_TRUE(addNote(*store, "Der Nutzer wohnt in Bern", core));

    const auto line = store->importData(fixture("backup-other-install.json"));

    // The five notes split into three for the core window and two for "Garten". With the Bern note
    // already present, the core window ends up with 1 + 3 = 4.
    EXPECT_EQ(line, "Importiert: 1 Fenster, 5 Notizen, 4 Gespräche.");
    const QList<ContextWindow> windows = store->windows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0], core) << "the store's core window keeps its name and capacity";
    EXPECT_EQ(windows[1], (ContextWindow{gardenID, "Garten", 1000, std::nullopt}));
    const QList<MemoryEntry> coreNotes = store->notes(core);
    ASSERT_EQ(coreNotes.size(), 4);
    EXPECT_EQ(coreNotes[3].text, "The user's dog is called Bello");
    EXPECT_EQ(coreNotes[3].automatic, true);
    EXPECT_EQ(coreNotes[3].tokens, 9);
    EXPECT_EQ(coreNotes[3].date, QDateTime(QDate(2024, 5, 1), QTime(6, 2), QTimeZone::utc()));
    EXPECT_EQ(store->notes(windows[1]).size(), 2);
    // Decoding with referenceSeconds shows that the import was written in the memory file's own
    // date form, although the backup carries ISO date strings.
    EXPECT_EQ(MemoryFile::decode(folder.read("context.json"), MemoryFile::DateForm::referenceSeconds),
              (MemoryFile::Content{store->windows(), store->entries()}));

    // The backup's core notes now sit under this store's core window, and a repeated import must
    // still recognise them and not add them twice.
    EXPECT_EQ(store->importData(fixture("backup-other-install.json")), "Importiert: 0 Fenster, 0 Notizen, 0 Gespräche.");
}

TEST_F(Backup, ImportAcceptsTheMemoryFileItself) {
    // The backup fixture carries ISO dates while this one is in the memory file's form, so
    // importData has to try both.
    EXPECT_EQ(store->importData(fixture("context-current.json")), "Importiert: 2 Fenster, 3 Notizen, 1 Gespräche.");
    EXPECT_EQ(store->notes(*store->coreWindow()).first().text, "Der Nutzer wohnt in Bern");
}

TEST_F(Backup, AKnownWindowKeepsItsNameButGainsTheDocumentsNewNotes) {
    const ContextWindow garden = *store->createWindow("Mein Garten", 500);
    QByteArray document = fixture("backup-other-install.json");
    // Ids are matched, not names. The replacement changes every occurrence, so the window record
    // and the notes pointing to it move together to the local window's id. Braces are left out
    // because the document writes bare ids.
    document.replace("C2000000-0000-4000-8000-0000000000C2", garden.id.toString(QUuid::WithoutBraces).toUtf8());

    EXPECT_EQ(store->importData(document), "Importiert: 0 Fenster, 5 Notizen, 4 Gespräche.");
    // Equality covers the whole window, so both the name "Mein Garten" and the capacity 500 must
    // survive the import.
    EXPECT_EQ(store->windows().last(), garden);
    EXPECT_EQ(store->notes(garden).size(), 2);
}

TEST_F(Backup, OnlyTheFirstCoreWindowOfTheDocumentMerges) {
    QByteArray document = fixture("backup-other-install.json");
    // Marks "Garten" as a second core window. It is then neither merged nor added, which gives 0
    // windows, yet its two notes still count among the five.
    document.replace("\"capacity\": 1000, \"id\"", "\"capacity\": 1000, \"core\": true, \"id\"");

    EXPECT_EQ(store->importData(document), "Importiert: 0 Fenster, 5 Notizen, 4 Gespräche.");
    EXPECT_EQ(store->notes(*store->coreWindow()).size(), 3);
    // The window is built by hand because the import added none with this id; the notes are found
    // through the id they kept.
    EXPECT_EQ(store->notes(ContextWindow{gardenID, "Garten", 1000, true}).size(), 2) << "left under an unknown window";
}

// An undecodable document yields nullopt, not a summary or an error text. The variants cover a
// fractional second, a number among ISO dates, an unknown kind, an oversized capacity, a wrong
// top-level type, plain text and a missing "entries" key.
TEST_F(Backup, ADocumentThatDecodesInNeitherDateFormChangesNothing) {
    const QByteArray good = fixture("backup-other-install.json");
    QByteArray withFraction = good;
    withFraction.replace("2024-05-01T08:00:00Z", "2024-05-01T08:00:00.500Z");
    QByteArray mixed = good;
    mixed.replace("\"2024-05-03T10:03:00Z\"", "739000000");
    QByteArray badKind = good;
    badKind.replace("\"kind\": \"chat\"", "\"kind\": \"memo\"");
    QByteArray hugeCapacity = good;
    hugeCapacity.replace("\"capacity\": 1000,", "\"capacity\": 2147483647,");
    const QByteArray documents[] = {withFraction, mixed, badKind, hugeCapacity, "[]", "windows", "{\"windows\": []}"};
    const QList<MemoryEntry> entries = store->entries();
    // Written after the store was opened, so it is not read as memory. If it is still there at the
    // end, no failed import wrote the file.
    folder.write("context.json", "marker");

    for (const QByteArray& document : documents) {
        EXPECT_EQ(store->importData(document), std::nullopt) << document.left(60).toStdString();
        EXPECT_EQ(store->entries(), entries);
        EXPECT_EQ(store->windows().size(), 1);
    }
    EXPECT_EQ(folder.read("context.json"), "marker");
}

namespace {
// A backup in the memory file's own form: windows (id, name, capacity, core) and notes (id, window, text).
QByteArray document(const QList<ContextWindow>& windows, const QList<MemoryEntry>& entries) {
    return MemoryFile::encode({windows, entries});
}

// Builds a note with a fixed date and no value for the automatic flag or the token count, so two
// calls with equal arguments give equal entries.
MemoryEntry note(const QString& id, const QUuid& window, const QString& text) {
    return {QUuid(id), referenceDate(739000000), MemoryEntry::Kind::note, text, window, std::nullopt, std::nullopt};
}
}

// These documents decode, so the refusal comes as a message and not as nullopt. One repeats a
// window id, the other gives two different notes the same id.
TEST_F(Backup, RecordsSharingAnIdAreRefusedAndChangeNothing) {
    const QUuid shared(QStringLiteral("D1000000-0000-4000-8000-0000000000D1"));
    const QUuid other(QStringLiteral("D2000000-0000-4000-8000-0000000000D2"));
    const QList<ContextWindow> twoWindows{{shared, "Arbeit", 1000, std::nullopt}, {shared, "Privat", 1000, std::nullopt}};
    const QList<ContextWindow> oneWindow{{other, "Arbeit", 1000, std::nullopt}};
    const QByteArray documents[] = {
        document(twoWindows, {note("E1000000-0000-4000-8000-000000000001", shared, "Projekt Kora")}),
        document(oneWindow, {note("E1000000-0000-4000-8000-000000000001", other, "Projekt Kora"),
                             note("E1000000-0000-4000-8000-000000000001", other, "Projekt Lina")}),
    };
    const QList<ContextWindow> windows = store->windows();
    const QList<MemoryEntry> entries = store->entries();

    for (const QByteArray& backup : documents) {
        EXPECT_EQ(store->importData(backup), "Import fehlgeschlagen: In der Sicherung tragen mehrere Fenster oder "
                                             "Einträge dieselbe Kennung. Nichts wurde geändert.");
        EXPECT_EQ(store->windows(), windows);
        EXPECT_EQ(store->entries(), entries);
    }
}

// Loading is more lenient than importing: a memory file with shared ids is kept and its records
// are separated. Of three entries with one id, the exact copy of "Projekt Kora" is dropped and
// "Projekt Lina" gets an id of its own.
TEST_F(Backup, AMemoryFileWithSharedIdsGivesEachRecordItsOwn) {
    const QUuid shared(QStringLiteral("D1000000-0000-4000-8000-0000000000D1"));
    const ContextWindow core{QUuid::createUuid(), "Grundwissen", ContextStore::coreCapacity, true};
    const MemoryEntry kora = note("E1000000-0000-4000-8000-000000000001", shared, "Projekt Kora");
    folder.write("context.json",
                 document({core, {shared, "Arbeit", 1000, std::nullopt}, {shared, "Privat", 1000, std::nullopt}},
                          {kora, kora, note("E1000000-0000-4000-8000-000000000001", shared, "Projekt Lina")}));

    const auto loaded = openStore();

    const QList<ContextWindow> windows = loaded->windows();
    ASSERT_EQ(windows.size(), 3);
    EXPECT_NE(windows[1].id, windows[2].id);
    EXPECT_EQ(strings(loaded->entries(), &MemoryEntry::text), QStringList({"Projekt Kora", "Projekt Lina"}))
        << "an exact copy goes, a different record stays";
    // Removing one entry must leave the other, which shows that they no longer share an id. The
    // removal also writes the file that is decoded next.
    loaded->remove(loaded->entries().first());
    EXPECT_EQ(strings(loaded->entries(), &MemoryEntry::text), QStringList{"Projekt Lina"});
    const auto written = MemoryFile::decode(folder.read("context.json"), MemoryFile::DateForm::referenceSeconds);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->windows, loaded->windows()) << "the file keeps the ids given, not the shared one";
    loaded->deleteWindow(windows[2]);
    EXPECT_EQ(loaded->windows().size(), 2) << "deleting »Privat« leaves »Arbeit«";
}

TEST_F(Backup, AnImportedWindowNameLosesItsControlCharacters) {
    // NUL and escape vanish, the line break becomes a space, and the tab and line separator at the
    // end leave nothing behind. The printable "[31m" stays. QChar(0) is appended separately
    // because a NUL inside a literal would end the string.
    const QString name = QString("Ar") + QChar(0) + "beit" + QChar(0x1B) + "[31m\nneu\t" + QChar(0x2028);
    const ContextWindow named{QUuid::createUuid(), name, 1000, std::nullopt};

    ASSERT_EQ(store->importData(document({named}, {})), "Importiert: 1 Fenster, 0 Notizen, 0 Gespräche.");

    EXPECT_EQ(store->windows().last().name, "Arbeit[31m neu");
}

TEST_F(Backup, AnImportOverTheBudgetsSaysSoAndTheModelGetsNoMoreThanTheBudget) {
    const QUuid otherCore(QStringLiteral("D3000000-0000-4000-8000-0000000000D3"));
    QList<MemoryEntry> notes;
    for (int i = 0; i < 2000; ++i)
        notes.append({QUuid::createUuid(), referenceDate(739000000 + i), MemoryEntry::Kind::note,
                      QString("Der Nutzer mag Tee Nummer %1").arg(i), otherCore, std::nullopt, 9});

    const auto line = store->importData(document({{otherCore, "Core", 400, true}}, notes));

    // Going over the budget does not stop the import; all 2000 notes are stored and the line gets
    // a warning. The limit applies when contextText builds the text for the model.
    EXPECT_EQ(line, "Importiert: 0 Fenster, 2000 Notizen, 0 Gespräche. Über dem Budget, die KI bekommt davon nur, "
                    "was hineinpasst: »Grundwissen« 18000 von 400 Tokens.");
    const QString text = store->contextText({});
    EXPECT_TRUE(text.contains("Der Nutzer mag Tee Nummer 0;"));
    // 44 × 9 = 396 fits and a 45th note would make 405, so numbers 0 to 43 are in and 44 is the
    // first left out. The semicolon keeps the search from matching a longer number.
    EXPECT_FALSE(text.contains("Nummer 44;")) << "44 notes of 9 tokens fill the 400";
    EXPECT_LT(text.size(), 400 * 6);
}
