/*
 * Checks that MemoryFileWriter, which keeps the texts of records between writes, puts out the same
 * bytes as the plain MemoryFile::encode. One writer is taken through a series of changes, and
 * others first adopt a file that was read, in the writer's own form or a slightly different one.
 * adopt returns how many record texts it could keep, which shows that the saving takes place and
 * that foreign forms are left out. The last test checks the dates a store gives its new entries.
 */
#include "memory/MemoryFile.h"
#include "memory/MemoryFileWriter.h"
#include "MemoryTesting.h"

using namespace MemoryTesting;
using namespace Qt::StringLiterals;

namespace {
// Works on bare UTF-16 units, so it can also put half a surrogate pair into a text, as oddStore
// needs.
QString withUnits(const QString& text, std::initializer_list<char16_t> units) {
    QString result = text;
    for (char16_t unit : units)
        result += QChar(unit);
    return result;
}

const ContextWindow core{QUuid::createUuid(), u"Grundwissen"_s, 400, true};
const ContextWindow trip{QUuid::createUuid(), u"Reise \"Süd\" \\ 2024"_s, 1500, std::nullopt};
const ContextWindow old{QUuid::createUuid(), u"Alt"_s, 500, false};

// The note refers to its window by id alone, so renaming the window later leaves the note as it
// is.
MemoryEntry note(const QString& text, const ContextWindow& window, std::optional<bool> automatic, std::optional<int> tokens,
                 double seconds) {
    return {QUuid::createUuid(), referenceDate(seconds), MemoryEntry::Kind::note, text, window.id, automatic, tokens};
}

// An exchange belongs to no window and has neither flag nor token count.
MemoryEntry exchange(const QString& text, const QDateTime& date) {
    return {QUuid::createUuid(), date, MemoryEntry::Kind::chat, text, std::nullopt, std::nullopt, std::nullopt};
}

// Notes and exchanges of several windows with text that needs every kind of escape.
MemoryFile::Content oddStore() {
    // Two texts hold surrogates without a partner: one ends in a lone 0xd83d, the other has 0xde00
    // before 0xd83d, the wrong way round. The date -978307200.001 lies one millisecond before
    // 1970.
    return {{core, trip, old},
            {note(u"Der Nutzer heißt \"Ada\""_s, core, std::nullopt, 8, 739000000.125),
             note(u"Pfad: C:\\Users\\ada\\n"_s, trip, true, 6, -86400.25),
             note(withUnits(u"Steuerzeichen:"_s, {0x0, 0x1, 0x8, 0x9, 0xa, 0xc, 0xd, 0x1f, 0x7f}), trip, false, std::nullopt, 0),
             exchange(u"Nutzer: Kaffee ☕ oder 😀?\nKI: </script> 🇩🇪"_s, berlin(2024, 3, 31, 3, 0)),
             exchange(withUnits(u"abgeschnitten "_s, {0xd83d}), referenceDate(-978307200.001)),
             note(withUnits(u"verdreht "_s, {0xde00, 0xd83d, u'x'}), old, true, 1'000'000, 739692800.123),
             exchange(QString(), referenceDate(1e9))}};
}

// The writer comes in by reference because its state must carry over from one step to the next.
void expectSameAsPlainWriter(MemoryFileWriter& writer, const MemoryFile::Content& content, const char* step) {
    const QByteArray written = writer.encode(content);
    const QByteArray plain = MemoryFile::encode(content);
    EXPECT_EQ(json(written), json(plain)) << step;
    EXPECT_EQ(written, plain) << step;
    // A mistake shared by both writers would pass the comparisons above, so the bytes must also
    // decode to the content.
    EXPECT_EQ(MemoryFile::decode(written, MemoryFile::DateForm::referenceSeconds), content) << step;
}
}

TEST(MemoryFileWriter, WritesWhatThePlainWriterWritesAfterEveryKindOfChange) {
    MemoryFileWriter writer;
    MemoryFile::Content content = oddStore();
    expectSameAsPlainWriter(writer, content, "first write");

    content.entries[0].text = u"Der Nutzer heißt \"Bea\""_s;
    expectSameAsPlainWriter(writer, content, "text changed");
    // Id and text stay the same here, so a writer that judged a record by those alone would repeat
    // the old one.
    content.entries[1].windowID = core.id;
    expectSameAsPlainWriter(writer, content, "note moved");
    content.entries[2].tokens = 4;
    content.entries[2].automatic = std::nullopt;
    expectSameAsPlainWriter(writer, content, "count and flag changed");
    content.entries[3].date = content.entries[3].date.addMSecs(1);
    expectSameAsPlainWriter(writer, content, "date changed");
    content.entries[4].kind = MemoryEntry::Kind::note;
    expectSameAsPlainWriter(writer, content, "kind changed");
    // Of entries 0 to 6, number 5 goes and a new one is added; after the move the order is 1, 2,
    // 3, 0, 4, 6, new.
    content.entries.removeAt(5);
    content.entries.append(exchange(u"Nutzer: neu\nKI: neu"_s, referenceDate(739700000.5)));
    content.entries.move(0, 3);
    expectSameAsPlainWriter(writer, content, "removed, added and moved");
    content.windows[1].name = u"Urlaub"_s;
    content.windows[2].core = std::nullopt;
    // Removed last, since it shifts the indexes used above. Entries that still name this window
    // stay and must be written and read back unchanged.
    content.windows.removeAt(0);
    expectSameAsPlainWriter(writer, content, "windows changed");
    content = {};
    expectSameAsPlainWriter(writer, content, "emptied");
}

TEST(MemoryFileWriter, TwoEntriesWithOneIdAreBothWrittenAsTheyAre) {
    MemoryFile::Content content = oddStore();
    // The copy shares the id and differs only in its text, so texts looked up by id alone would
    // mix the two up.
    MemoryEntry twin = content.entries[0];
    twin.text = u"Zwilling"_s;
    content.entries.append(twin);

    MemoryFileWriter writer;
    expectSameAsPlainWriter(writer, content, "first write");
    expectSameAsPlainWriter(writer, content, "written again");
}

// The first write after a start keeps the text every record has in the file it was read
// from, so it encodes no more than any later write.
TEST(MemoryFileWriter, TheFirstWriteAfterReadingAFileKeepsTheTextsOfItsRecords) {
    const MemoryFile::Content content = oddStore();
    const QByteArray file = MemoryFile::encode(content);

    // With 3 windows and 7 entries in oddStore, adopt has to return 8.
    MemoryFileWriter writer;
    // All but the two entries with a surrogate that has no partner, which stand escaped.
    EXPECT_EQ(writer.adopt(file, content), content.windows.size() + content.entries.size() - 2);
    expectSameAsPlainWriter(writer, content, "first write");
    MemoryFile::Content changed = content;
    changed.entries[0].text = u"Der Nutzer heißt \"Bea\""_s;
    expectSameAsPlainWriter(writer, changed, "after a change");
}

// Text the writer would not write (a hand-edited or foreign file) is not kept: the file
// comes out in the writer's own form.
TEST(MemoryFileWriter, RecordsInAnyOtherFormAreWrittenAnew) {
    const ContextWindow window{QUuid(u"5A9E2C44-1B7D-4F03-8E2A-6C1D9B3F7A02"_s), u"Reise"_s, 1000, std::nullopt};
    const MemoryEntry entry{QUuid(u"E1000000-0000-4000-8000-000000000001"_s), referenceDate(739000000.125),
                            MemoryEntry::Kind::note, u"Pfad ä/ö\x1f"_s, window.id, true, 8};
    const QByteArray file = MemoryFile::encode({{window}, {entry}});
    // The cases below replace these exact bytes, so the letter and the slash must stand unescaped
    // and the control character as a lower-case escape.
    ASSERT_TRUE(file.contains("\"text\":\"Pfad ä/ö\\u001f\"")) << file.toStdString();
    struct Case {
        const char* form;
        QByteArray from;
        QByteArray to;
        qsizetype kept;
    };
    // The file has one window and one entry, so 2 means both were kept. A change inside one record
    // mostly costs that record alone, but the space after "name": leaves none. The "windowID"
    // pattern reaches only the entry's reference, not the window's own id.
    const Case cases[] = {
        {"the writer's own", "", "", 2},
        {"a lower-case id", "E1000000-0000-4000-8000-000000000001", "e1000000-0000-4000-8000-000000000001", 1},
        {"a lower-case window id", "\"windowID\":\"5A9E2C44", "\"windowID\":\"5a9e2c44", 1},
        {"an escaped letter", "ä", "\\u00e4", 1},
        {"an escaped slash", "/", "\\/", 1},
        {"an upper-case escape", "\\u001f", "\\u001F", 1},
        {"a longer number", "739000000.125", "739000000.1250", 1},
        {"a number with a fraction", "\"tokens\":8", "\"tokens\":8.0", 1},
        {"a member of its own", "\"auto\":true", "\"auto\":true,\"extra\":1", 1},
        {"members in another order", "\"auto\":true,\"date\":739000000.125", "\"date\":739000000.125,\"auto\":true", 1},
        {"a capacity as a fraction", "\"capacity\":1000", "\"capacity\":1000.0", 1},
        {"white space", "\"name\":", "\"name\": ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        ASSERT_TRUE(file.contains(c.from));
        // An empty pattern stands for the file as it is.
        const QByteArray variant = c.from.isEmpty() ? file : QByteArray(file).replace(c.from, c.to);
        const auto decoded = MemoryFile::decode(variant, MemoryFile::DateForm::referenceSeconds);
        // Each variant must still decode, because adopt needs the content along with the bytes.
        ASSERT_TRUE(decoded) << variant.toStdString();

        MemoryFileWriter writer;
        EXPECT_EQ(writer.adopt(variant, *decoded), c.kept);
        expectSameAsPlainWriter(writer, *decoded, c.form);
    }
}

TEST_F(MemoryTest, NewNotesAndExchangesAreKeptInUtcAtTheMomentTheClockGives) {
    const auto store = openStore();
    // The clock must give a zoned time, not UTC, or the check of the entries' dates would pass
    // without any conversion.
    ASSERT_EQ(now.timeSpec(), Qt::TimeZone);

    ASSERT_TRUE(addNote(*store, u"Der Nutzer wohnt in Bern"_s, *store->coreWindow()));
    store->archive(u"Nutzer: Hallo\nKI: Hallo"_s);
    store->replaceAllNotes(*store->coreWindow(), {{u"Der Nutzer heißt Ada"_s, 5}});

    for (const MemoryEntry& entry : store->entries()) {
        EXPECT_EQ(entry.date.timeSpec(), Qt::UTC) << entry.text.toStdString();
        EXPECT_EQ(entry.date.toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
    }
    // A second store reads the entries from disk, so the dates must also survive being written.
    EXPECT_EQ(openStore()->entries(), store->entries());
}
