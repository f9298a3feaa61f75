#include "MemoryTesting.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"

using namespace MemoryTesting;

namespace {
const QUuid otherCoreID(QStringLiteral("C1000000-0000-4000-8000-0000000000C1"));
const QUuid gardenID(QStringLiteral("C2000000-0000-4000-8000-0000000000C2"));

class Backup : public MemoryTest {
protected:
    std::unique_ptr<ContextStore> store = openStore();
};
}

TEST_F(Backup, ExportsAnIndentedDocumentWithSortedKeysAndIsoDatesInWholeSeconds) {
    folder.write("context.json", fixture("context-current.json"));
    const auto loaded = openStore();

    const QByteArray exported = loaded->exportData();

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

    EXPECT_EQ(store->importData(store->exportData()), "Importiert: 0 Fenster, 0 Notizen, 0 Gespräche.");
    EXPECT_EQ(store->windows(), windows);
    EXPECT_EQ(store->entries(), entries);
}

TEST_F(Backup, ImportFromAnotherInstallationAddsItsWindowsAndMergesItsCoreNotes) {
    const ContextWindow core = *store->coreWindow();
    ASSERT_TRUE(addNote(*store, "Der Nutzer wohnt in Bern", core));

    const auto line = store->importData(fixture("backup-other-install.json"));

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
    EXPECT_EQ(MemoryFile::decode(folder.read("context.json"), MemoryFile::DateForm::referenceSeconds),
              (MemoryFile::Content{store->windows(), store->entries()}));

    EXPECT_EQ(store->importData(fixture("backup-other-install.json")), "Importiert: 0 Fenster, 0 Notizen, 0 Gespräche.");
}

TEST_F(Backup, ImportAcceptsTheMemoryFileItself) {
    EXPECT_EQ(store->importData(fixture("context-current.json")), "Importiert: 2 Fenster, 3 Notizen, 1 Gespräche.");
    EXPECT_EQ(store->notes(*store->coreWindow()).first().text, "Der Nutzer wohnt in Bern");
}

TEST_F(Backup, AKnownWindowKeepsItsNameButGainsTheDocumentsNewNotes) {
    const ContextWindow garden = *store->createWindow("Mein Garten", 500);
    QByteArray document = fixture("backup-other-install.json");
    document.replace("C2000000-0000-4000-8000-0000000000C2", garden.id.toString(QUuid::WithoutBraces).toUtf8());

    EXPECT_EQ(store->importData(document), "Importiert: 0 Fenster, 5 Notizen, 4 Gespräche.");
    EXPECT_EQ(store->windows().last(), garden);
    EXPECT_EQ(store->notes(garden).size(), 2);
}

TEST_F(Backup, OnlyTheFirstCoreWindowOfTheDocumentMerges) {
    QByteArray document = fixture("backup-other-install.json");
    document.replace("\"capacity\": 1000, \"id\"", "\"capacity\": 1000, \"core\": true, \"id\"");

    EXPECT_EQ(store->importData(document), "Importiert: 0 Fenster, 5 Notizen, 4 Gespräche.");
    EXPECT_EQ(store->notes(*store->coreWindow()).size(), 3);
    EXPECT_EQ(store->notes(ContextWindow{gardenID, "Garten", 1000, true}).size(), 2) << "left under an unknown window";
}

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
    folder.write("context.json", "marker");

    for (const QByteArray& document : documents) {
        EXPECT_EQ(store->importData(document), std::nullopt) << document.left(60).toStdString();
        EXPECT_EQ(store->entries(), entries);
        EXPECT_EQ(store->windows().size(), 1);
    }
    EXPECT_EQ(folder.read("context.json"), "marker");
}
