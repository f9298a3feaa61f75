/*
 * Checks how questions about photos, in German, English and Swedish, are recognised, turned into a
 * span of days and answered with a count and the newest pictures, and how the newest photo is
 * copied out as a file. The fixture points the stored photo folder at a scratch folder, fixes the
 * clock to a Wednesday afternoon and sets the interface to German. Tests put pictures with chosen
 * times into that folder, ask through show() and compare text, ids and log. The folder setting and
 * the default locale live outside the fixture, so its destructor has to undo both.
 */
#include "tools/personal/PhotosTool.h"

#include "engine/ResearchLog.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/store/DataFolder.h"
#include "platform/store/UserDefaults.h"

#include "support/ScratchFolder.h"
#include "support/TestPhotos.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The time defaults to midnight, the form in which the limits of a span are compared.
QDateTime at(QDate day, int hour = 0, int minute = 0) {
    return QDateTime(day, QTime(hour, minute));
}

// Wednesday.
const QDateTime now = at(QDate(2025, 2, 12), 15);

// The library is a scratch folder; weeks begin on Monday, as in Germany.
class PhotosToolTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the scratch folder exists when its path is
    // stored. The German default locale is what makes weeks start on Monday.
    PhotosToolTest() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        useFolder(photos.path());
    }
    // The body runs before the members are destroyed, so the setting is removed while the scratch
    // folder still exists.
    ~PhotosToolTest() override {
        auto settings = UserDefaults::open();
        settings->remove(PhotoLibrary::folderKey);
        settings->sync();
        QLocale::setDefault(QLocale::c());
    }

    // Tests also call this halfway through to move the library elsewhere. The destructor removes
    // the same key, so they need not restore it.
    static void useFolder(const QString& folder) {
        UserDefaults::write(*UserDefaults::open(), PhotoLibrary::folderKey, folder);
    }
    // Photos are one minute apart, so a higher index means a newer photo: with firstHour 8, index
    // 2 is taken at 08:02 and index 75 would be at 09:15. The index is padded to two digits in the
    // file name, which later serves as the id. Keep firstHour + i / 60 below 24, or the QTime is
    // invalid.
    void takePhotos(int count, QDate day, int firstHour = 0) {
        for (int i = 0; i < count; ++i)
            TestPhotos::writeJpeg(photos.path(u"%1-%2.jpg"_s.arg(day.toString(Qt::ISODate)).arg(i, 2, 10, QChar(u'0'))),
                                  at(day, firstHour + i / 60, i % 60));
    }
    // The clock is passed in as a function, so "gestern" means 11 February 2025 on whatever day
    // the test runs.
    PhotosTool::Shown show(const QString& text) {
        return TestTasks::wait(PhotosTool::show(text, log, [] { return now; }));
    }

    UiLanguage german{Lang::de};
    ScratchFolder photos;
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
};

// The end is the first day after the span: "gestern" on 12 February runs from the 11th to the
// 12th, both at midnight.
struct SpanCase {
    const char* text;
    QDate today;
    QDate start;
    QDate end;
    const char* label;
};

}

// A question about the single last photo wins over a list request, even where the sentence also
// asks for other photos, so no row expects both. Singular and plural decide between "das letzte
// Foto" and "die letzten Fotos". Merely mentioning photos, a longer word such as "photosynthesis",
// and wishes quoted or reported from somebody else count as neither.
TEST_F(PhotosToolTest, ALastPhotoQuestionIsNeverAListRequest) {
    struct Case {
        const char* text;
        bool aboutLast;
        bool forPhotos;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Was ist auf meinem letzten Foto?", true, false},
             {"Zeig mir das letzte Foto", true, false},
             {"Zeig mir die letzten Fotos", false, true},
             {"Zeig mir das letzte Foto und die anderen Fotos", true, false},
             {"Describe my MOST RECENT picture", true, false},
             {"Vad finns på den senaste bilden?", true, false},
             {"Zeig mir meine Fotos von gestern", false, true},
             {"How many pictures from March?", false, true},
             {"Hur många bilder tog jag igår?", false, true},
             {"Ich mag Fotos", false, false},
             {"Zeig mir den Weg zum Bahnhof", false, false},
             {"Show me the photosynthesis steps", false, false},
             {"Sie fragte: „Was ist auf meinem letzten Foto?“ Was meinte sie?", false, false},
             {"Anna sagt, sie will das letzte Foto sehen", false, false},
         }) {
        SCOPED_TRACE(c.text);
        // The table holds narrow UTF-8 literals, so umlauts and typographic quotes need this
        // conversion.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(PhotosTool::asksAboutLastPhoto(text), c.aboutLast);
        EXPECT_EQ(PhotosTool::asksForPhotos(text), c.forPhotos);
    }
}

// Order matters because "vorgestern" contains "gestern". Seen from Wednesday the 12th, the weekend
// is the 8th and 9th, but on a Saturday or Sunday it is the one in progress. Running weeks and
// months end after today, on the 13th. A month without a year is the latest one that has begun:
// March means 2024 in February 2025, and 2025 in April 2025. "1999" and the "Mai" in "Mail" match
// no rule and get the fallback, which starts seven days back, on the 5th, and includes today.
TEST_F(PhotosToolTest, TheSpanFollowsTheFirstRuleThatMatches) {
    const QDate wednesday(2025, 2, 12);
    for (const SpanCase& c : std::initializer_list<SpanCase>{
             {"Wie viele Bilder habe ich vorgestern gemacht?", wednesday, {2025, 2, 10}, {2025, 2, 11}, "vorgestern"},
             {"Zeig mir meine Fotos von gestern", wednesday, {2025, 2, 11}, {2025, 2, 12}, "gestern"},
             {"Welche Fotos sind von heute?", wednesday, {2025, 2, 12}, {2025, 2, 13}, "heute"},
             {"Zeig mir die Fotos des letzten Wochenendes", wednesday, {2025, 2, 8}, {2025, 2, 10}, "vom Wochenende"},
             {"Fotos vom Wochenende", {2025, 2, 15}, {2025, 2, 15}, {2025, 2, 17}, "vom Wochenende"},
             {"Fotos vom Wochenende", {2025, 2, 16}, {2025, 2, 15}, {2025, 2, 17}, "vom Wochenende"},
             {"Show me photos from last week", wednesday, {2025, 2, 3}, {2025, 2, 10}, "aus der letzten Woche"},
             {"Welche Fotos habe ich diese Woche gemacht?", wednesday, {2025, 2, 10}, {2025, 2, 13}, "aus dieser Woche"},
             {"Zeig mir die Fotos vom letzten Monat", wednesday, {2025, 1, 1}, {2025, 2, 1}, "aus dem letzten Monat"},
             {"Wie viele Fotos diesen Monat?", wednesday, {2025, 2, 1}, {2025, 2, 13}, "aus diesem Monat"},
             {"Zeig mir Fotos vom März", {2025, 2, 10}, {2024, 3, 1}, {2024, 4, 1}, "März 2024"},
             {"Zeig mir Fotos vom März", {2025, 4, 10}, {2025, 3, 1}, {2025, 4, 1}, "März 2025"},
             {"Zeig mir Fotos vom März 2023", {2025, 2, 10}, {2023, 3, 1}, {2023, 4, 1}, "März 2023"},
             {"Welche Fotos sind aus 2024?", wednesday, {2024, 1, 1}, {2025, 1, 1}, "2024"},
             {"Welche Fotos sind aus 1999?", wednesday, {2025, 2, 5}, {2025, 2, 13}, "der letzten 7 Tage"},
             {"Welche Fotos hängen an der Mail?", wednesday, {2025, 2, 5}, {2025, 2, 13}, "der letzten 7 Tage"},
             {"Welche Fotos habe ich?", wednesday, {2025, 2, 5}, {2025, 2, 13}, "der letzten 7 Tage"},
         }) {
        SCOPED_TRACE(c.text);
        // The question is asked at 15:00 while both limits are expected at midnight, so the time
        // of day must not leak into the span.
        EXPECT_EQ(PhotosTool::range(QString::fromUtf8(c.text), at(c.today, 15)),
                  (PhotosTool::TimeSpan{at(c.start), at(c.end), QString::fromUtf8(c.label)}));
    }
}

// The question's language is used for finding the span, the interface language for naming it. Each
// question here is in a different language from the interface.
TEST_F(PhotosToolTest, LabelsFollowTheInterfaceLanguageNotTheMessage) {
    const UiLanguage swedish{Lang::sv};
    EXPECT_EQ(PhotosTool::range(u"Zeig mir Fotos vom März 2023"_s, now).label, u"mars 2023"_s);
    EXPECT_EQ(PhotosTool::range(u"Fotos von gestern"_s, now).label, u"i går"_s);
    // Built while the Swedish one is still alive: the language set last is the one in force.
    const UiLanguage english{Lang::en};
    EXPECT_EQ(PhotosTool::range(u"Visa bilderna från mars 2023"_s, now).label, u"March 2023"_s);
}

TEST_F(PhotosToolTest, AnAnswerCountsTheSpanAndShowsItsNewestPhotos) {
    takePhotos(3, QDate(2025, 2, 11), 8);
    // Lies one day before the span, so counting it would give four photos.
    takePhotos(1, QDate(2025, 2, 10));

    const PhotosTool::Shown shown = show(u"Zeig mir meine Fotos von gestern"_s);

    // The ids are the file names, newest first: 08:02, 08:01, 08:00.
    EXPECT_EQ(shown, (PhotosTool::Shown{u"**3 Fotos** gestern:"_s,
                                         {u"2025-02-11-02.jpg"_s, u"2025-02-11-01.jpg"_s, u"2025-02-11-00.jpg"_s}}));
    EXPECT_EQ(log->entries(), QStringList{u"Fotos: gestern (3)"_s});
}

// The count in the text covers the whole span, while the ids stop at 24. With exactly 24 photos
// nothing is left out, so the remark about the newest ones must be missing.
TEST_F(PhotosToolTest, AtMostTheNewest24AreShown) {
    struct Case {
        int count;
        QString text;
    };
    for (const Case& c : {Case{30, u"**30 Fotos** der letzten 7 Tage, hier die neuesten 24:"_s},
                          Case{24, u"**24 Fotos** der letzten 7 Tage:"_s}}) {
        // A new folder for each case keeps the 30 photos of the first from being counted in the
        // second.
        ScratchFolder folder;
        useFolder(folder.path());
        for (int i = 0; i < c.count; ++i)
            TestPhotos::writeJpeg(folder.path(u"%1.jpg"_s.arg(i, 2, 10, QChar(u'0'))), at(QDate(2025, 2, 11), 0, i));

        const PhotosTool::Shown shown = show(u"Welche Fotos habe ich?"_s);

        EXPECT_EQ(shown.text, c.text);
        // Stops here on a wrong size, because first() and last() need a list that isn't empty.
        ASSERT_EQ(shown.ids.size(), 24);
        EXPECT_EQ(shown.ids.first(), u"%1.jpg"_s.arg(c.count - 1));
        // Of 30 photos, 29 down to 06 are shown, of 24 photos 23 down to 00. The last id can have
        // one digit and needs the padding, the first can't.
        EXPECT_EQ(shown.ids.last(), u"%1.jpg"_s.arg(c.count - 24, 2, 10, QChar(u'0')));
    }
}

// No photos in the span is an answer and is logged with a count of 0. An unreadable folder is a
// failure: the user gets an explanation and the log stays as it was.
TEST_F(PhotosToolTest, AnEmptySpanIsLoggedAndMissingAccessIsNot) {
    takePhotos(1, QDate(2025, 2, 11));
    EXPECT_EQ(show(u"Welche Fotos sind von heute?"_s), (PhotosTool::Shown{u"Keine Fotos heute."_s, {}}));
    EXPECT_EQ(log->entries(), QStringList{u"Fotos: heute (0)"_s});

    // This subfolder was never created. The next question asks about yesterday, when a photo was
    // taken, so the reply can't be mistaken for an empty span.
    useFolder(photos.path(u"fehlt"_s));
    const UiLanguage english{Lang::en};
    EXPECT_EQ(show(u"Welche Fotos sind von gestern?"_s),
              (PhotosTool::Shown{u"I don't have access to your photos. I can't read the pictures folder."_s,
                                 {}}));
    EXPECT_EQ(log->count(), 1);
}

TEST_F(PhotosToolTest, TheNewestPhotoIsCopiedUnchangedUnderItsCaptureTime) {
    TestPhotos::writeJpeg(photos.path(u"alt.jpg"_s), at(QDate(2025, 3, 13), 9, 41));
    // Any format keeps its bytes, under a .jpg name all the same.
    QImage newest(8, 8, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before saving.
    newest.fill(Qt::red);
    ASSERT_TRUE(newest.save(photos.path(u"neu.png"_s), "PNG"));
    // The PNG gets its time through the file's modification date, one day after the JPEG, which
    // makes it the newest.
    TestPhotos::setModified(photos.path(u"neu.png"_s), at(QDate(2025, 3, 14), 9, 41));

    // The name is built from day, month, year, hour and minute: 14 March 2025, 09:41 becomes
    // 140320250941.
    const std::optional<QUrl> file = TestTasks::wait(PhotosTool::latestPhotoFile());

    ASSERT_TRUE(file);
    // Private to the user, never in the shared /tmp.
    EXPECT_EQ(file->toLocalFile(), DataFolder::temporaryPath() + u"/Foto-140320250941.jpg"_s);
    EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath(u"Foto-140320250941.jpg"_s)));
    QFile written(file->toLocalFile());
    // Masks out the owner's bits: neither the group nor others may read or write the copy.
    EXPECT_EQ(written.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Comparing whole files shows that the PNG wasn't encoded again as a JPEG.
    EXPECT_EQ(written.readAll(), photos.read(u"neu.png"_s));
}

// An empty library and a missing folder give the same empty result, so a caller of
// latestPhotoFile() can't tell them apart.
TEST_F(PhotosToolTest, NoFileWithoutPhotosOrAccess) {
    EXPECT_EQ(TestTasks::wait(PhotosTool::latestPhotoFile()), std::nullopt);
    useFolder(photos.path(u"fehlt"_s));
    EXPECT_EQ(TestTasks::wait(PhotosTool::latestPhotoFile()), std::nullopt);
}
