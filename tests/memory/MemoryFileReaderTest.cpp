/*
 * Checks the direct reader of memory files against the general JSON decoder. The first test
 * encodes thousands of varied records, reads them both ways and compares the contents, then hands
 * the reader's record texts to a MemoryFileWriter and expects the bytes a full encoding gives. The
 * second changes one detail of a small file at a time and expects the reader to refuse each
 * variant, whether or not the JSON decoder still takes it.
 */
#include "memory/MemoryFile.h"
#include "memory/MemoryFileReader.h"
#include "memory/MemoryFileWriter.h"
#include "MemoryTesting.h"

#include <QRandomGenerator>

using namespace MemoryTesting;
using namespace Qt::StringLiterals;

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceMSecs = 978307200000;

// Together the three windows have the core flag true, absent and false, with capacities from 0 to
// 1,000,000.
const ContextWindow core{QUuid::createUuid(), u"Grundwissen"_s, 400, true};
const ContextWindow trip{QUuid::createUuid(), u"Reise \"Süd\" \\ 2024\t😀"_s, 1'000'000, std::nullopt};
const ContextWindow old{QUuid::createUuid(), u"Alt"_s, 0, false};

// The offset counts from 2001: 0 is the reference moment itself and -978307200000 is the start of
// 1970.
QDateTime atMSecs(qint64 sinceReference) {
    return QDateTime::fromMSecsSinceEpoch(referenceMSecs + sinceReference, Qt::UTC);
}

// Appending unit by unit lets U+0000 become part of the text instead of ending it.
QString withUnits(const QString& text, std::initializer_list<char16_t> units) {
    QString result = text;
    for (char16_t unit : units)
        result += QChar(unit);
    return result;
}

// Every field in each of its forms, texts with every escape the writer uses, and dates from
// 1970 to far ahead in whole milliseconds.
MemoryFile::Content everyForm() {
    MemoryFile::Content content{{core, trip, old}, {}};
    const QStringList texts{u"Der Nutzer heißt \"Ada\""_s, u"Pfad: C:\\Users\\ada\\n/"_s,
                            withUnits(u"Steuerzeichen:"_s, {0x0, 0x1, 0x8, 0x9, 0xa, 0xc, 0xd, 0x1f, 0x7f}),
                            u"Nutzer: Kaffee ☕ oder 😀?\nKI: </script> 🇩🇪 Malmö"_s, QString(), u"\\u0041"_s};
    // These edge values come first: the reference moment, a millisecond to either side, the steps
    // around a whole second and the start of 1970. Later records get random dates.
    const qint64 dates[] = {0, 1, -1, 999, 1000, 1001, -978307200000, 123456789012, 739000000125, 9'999'999'999'999};
    // The fixed seed gives the same dates in every run, so a failure over a date can be repeated;
    // the record ids are new each time.
    QRandomGenerator random(77);
    for (int i = 0; i < 4000; ++i) {
        const qint64 date = i < int(std::size(dates)) ? dates[i] : random.bounded(qint64(-978307200000), qint64(4'000'000'000'000));
        const QString& text = texts[i % texts.size()];
        const ContextWindow& window = content.windows[i % 3];
        // Even numbers become notes, odd ones exchanges. For i = 4 the note gets the empty text,
        // the window trip, the automatic flag true (4 % 4 is 0) and 4 tokens; i = 10 has no token
        // count and i = 14 has 1,000,000.
        if (i % 2 == 0) {
            const std::optional<bool> automatic = i % 3 == 0 ? std::nullopt : std::optional<bool>(i % 4 == 0);
            const std::optional<int> tokens = i % 5 == 0 ? std::nullopt : std::optional<int>(i % 7 == 0 ? 1'000'000 : i % 11);
            content.entries.append({QUuid::createUuid(), atMSecs(date), MemoryEntry::Kind::note, text, window.id, automatic, tokens});
        } else {
            content.entries.append({QUuid::createUuid(), atMSecs(date), MemoryEntry::Kind::chat, text, std::nullopt,
                                    std::nullopt, std::nullopt});
        }
    }
    return content;
}

// A line break after the document leaves it to the JSON decoder alone.
std::optional<MemoryFile::Content> decodedAsJson(const QByteArray& file) {
    return MemoryFile::decode(file + '\n', MemoryFile::DateForm::referenceSeconds);
}
}

TEST(MemoryFileReader, ReadsTheWritersFileAsTheJsonDecoderDoesAndKnowsEachRecordsText) {
    const MemoryFile::Content content = everyForm();
    const QByteArray file = MemoryFile::encode(content);
    // The JSON route must give the content back first, so that a later mismatch points to the
    // reader and not to the encoder.
    ASSERT_EQ(decodedAsJson(file), content);

    const std::optional<MemoryFileReader::Read> read = MemoryFileReader::read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->content, content);
    // The texts run parallel to the records, so the sizes must agree before the loop indexes both.
    ASSERT_EQ(read->windowTexts.size(), content.windows.size());
    for (qsizetype i = 0; i < content.windows.size(); ++i)
        EXPECT_EQ(read->windowTexts[i], MemoryFile::encodeWindow(content.windows[i])) << i;
    ASSERT_EQ(read->entryTexts.size(), content.entries.size());
    for (qsizetype i = 0; i < content.entries.size(); ++i)
        EXPECT_EQ(read->entryTexts[i], MemoryFile::encodeEntry(content.entries[i])) << content.entries[i].date.toString(Qt::ISODateWithMs).toStdString();

    // Taking the texts as they stand writes the same file as encoding every record.
    MemoryFileWriter writer;
    writer.adopt(file, *read);
    MemoryFile::Content changed = content;
    // One adopted record changes and one is new, so the output mixes kept and fresh texts; a stale
    // text for entry 5 would show as a difference.
    changed.entries[5].text = u"geändert"_s;
    changed.entries.append({QUuid::createUuid(), atMSecs(5), MemoryEntry::Kind::chat, u"neu"_s, {}, {}, {}});
    EXPECT_EQ(writer.encode(changed), MemoryFile::encode(changed));

    const MemoryFile::Content empty;
    EXPECT_EQ(MemoryFileReader::read(MemoryFile::encode(empty))->content, empty);
}

// A file in any other form is decoded as JSON, as before; broken UTF-8 still rejects the file.
TEST(MemoryFileReader, LeavesEveryOtherFormToTheJsonDecoder) {
    const ContextWindow window{QUuid(u"5A9E2C44-1B7D-4F03-8E2A-6C1D9B3F7A02"_s), u"Reise"_s, 1000, std::nullopt};
    const MemoryEntry entry{QUuid(u"E1000000-0000-4000-8000-000000000001"_s), referenceDate(739000000.125),
                            MemoryEntry::Kind::note, u"Pfad ä/ö\x1f"_s, window.id, true, 8};
    const QByteArray file = MemoryFile::encode({{window}, {entry}});
    // The unchanged file has to be accepted, or the refusals below would prove nothing.
    ASSERT_TRUE(MemoryFileReader::read(file));
    struct Case {
        const char* form;
        QByteArray from;
        QByteArray to;
        bool decodes;
    };
    // The decodes flag speaks of the JSON decoder alone. The count 1000001 fails there, while
    // everyForm's 1,000,000 passes, which puts the limit between them.
    const Case cases[] = {
        {"a lower-case id", "E1000000-0000-4000-8000-000000000001", "e1000000-0000-4000-8000-000000000001", true},
        {"an escaped letter", "ä", "\\u00e4", true},
        {"an escaped slash", "/", "\\/", true},
        {"an upper-case escape", "\\u001f", "\\u001F", true},
        {"a longer number", "739000000.125", "739000000.1250", true},
        {"a fraction of a millisecond", "739000000.125", "739000000.1255", true},
        {"an exponent", "739000000.125", "7.39000000125e8", true},
        {"a leading zero", "\"tokens\":8", "\"tokens\":08", false},
        {"a count as a fraction", "\"tokens\":8", "\"tokens\":8.0", true},
        {"a count beyond the largest", "\"tokens\":8", "\"tokens\":1000001", false},
        {"a member of its own", "\"auto\":true", "\"auto\":true,\"extra\":1", true},
        {"members in another order", "\"auto\":true,\"date\":739000000.125", "\"date\":739000000.125,\"auto\":true", true},
        {"another kind", "\"note\"", "\"Note\"", false},
        {"white space", "\"name\":", "\"name\": ", true},
        {"a member after the windows", "]}", "],\"version\":1}", true},
        {"broken UTF-8", "ä", "\xc3\x28", false},
        {"an unpaired surrogate", "ä", "\\ud83d", true},
        {"a zero-width no-break space", "ä", "\xEF\xBB\xBF", true},
        {"a cut-off file", "\"}]}", "\"}]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // If the bytes to replace were missing, the variant would equal the file and the case
        // would test nothing.
        ASSERT_TRUE(file.contains(c.from));
        // replace() edits in place, so it works on a copy and each case starts from the same file.
        const QByteArray variant = QByteArray(file).replace(c.from, c.to);
        EXPECT_FALSE(MemoryFileReader::read(variant));
        EXPECT_EQ(MemoryFile::decode(variant, MemoryFile::DateForm::referenceSeconds).has_value(), c.decodes);
    }
}
