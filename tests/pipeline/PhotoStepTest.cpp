/*
 * Sends whole chat turns about photos and checks what they leave behind in the chat. A question
 * about a span of time is answered straight from the scratch folder, with the photo IDs and a tool
 * log line, and sets the photos topic even if nothing was found. A question about the latest photo
 * takes the other path: the picture becomes an attachment of the user's message and the scripted
 * model answers.
 */
#include "TurnFixture.h"

#include "support/PhotoLibraryFolder.h"
#include "support/TestPhotos.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// The photo library is a scratch folder.
class PhotoStepTest : public TurnFixture {
protected:
    // Counted back from the current date, because the messages say "gestern" and the match must
    // hold on whatever day the test runs.
    static QDateTime yesterdayAt(int hour) { return QDateTime(QDate::currentDate().addDays(-1), QTime(hour, 0)); }

    PhotoLibraryFolder photos;
};

}

TEST_F(PhotoStepTest, PhotosOfASpanAnswerWithTheirGridAndLeaveTheTopic) {
    TestPhotos::writeJpeg(photos.path(u"morgens.jpg"_s), yesterdayAt(8));
    TestPhotos::writeJpeg(photos.path(u"Ausflug/mittags.jpg"_s), yesterdayAt(12));

    const QStringList shown = workingTextsDuring(u"Zeig mir meine Fotos von gestern"_s);

    EXPECT_EQ(shown, (QStringList{u"Schaue in deine Fotos …"_s, u"**2 Fotos** gestern:"_s}));
    EXPECT_EQ(last().text, u"**2 Fotos** gestern:"_s);
    // Newest first: the 12:00 photo comes before the 8:00 one, although it was written second and
    // lies in a subfolder. The IDs are paths relative to the library folder.
    EXPECT_EQ(last().photoIDs, (QStringList{u"Ausflug/mittags.jpg"_s, u"morgens.jpg"_s}));
    EXPECT_EQ(last().tools, QStringList{u"Fotos: gestern (2)"_s});
    EXPECT_EQ(chat.lastTopic(), std::optional<ChatModel::Topic>(ChatModel::PhotosTopic{}));
    EXPECT_FALSE(modelAnswered());
    EXPECT_TRUE(memoryUpdates.isEmpty());
}

TEST_F(PhotoStepTest, ASpanWithoutPhotosStillLeavesTheTopic) {
    send(u"Zeig mir meine Fotos von gestern"_s);

    EXPECT_EQ(last().text, u"Keine Fotos gestern."_s);
    EXPECT_TRUE(last().photoIDs.isEmpty());
    EXPECT_EQ(chat.lastTopic(), std::optional<ChatModel::Topic>(ChatModel::PhotosTopic{}));
    EXPECT_FALSE(modelAnswered());
}

TEST_F(PhotoStepTest, AQuestionAboutTheLatestPhotoAttachesItAsAnImage) {
    TestPhotos::writeJpeg(photos.path(u"alt.jpg"_s), yesterdayAt(8));
    TestPhotos::writeJpeg(photos.path(u"neu.jpg"_s), yesterdayAt(9));
    routeAs(Art::antwort);
    model->queueReply(u"Ein türkises Bild."_s);

    send(u"Was ist auf meinem letzten Foto?"_s);

    const QList<AttachmentLabel> labels = chat.messages().first().attachments;
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels.first().name.startsWith(u"Foto-"_s) && labels.first().name.endsWith(u".jpg"_s))
        << labels.first().name.toStdString();
    EXPECT_EQ(labels.first().icon, ChatAttachment{.kind = ChatAttachment::Kind::image}.icon());
    // The attached photo puts the chat into file mode, just as the user's message now carries a
    // label for it.
    EXPECT_TRUE(chat.fileMode());
    EXPECT_EQ(last().text, u"Ein türkises Bild."_s);
    // The attachment's file is looked up in the temp folder under its label name and removed, so
    // that repeated runs do not pile up copies.
    QFile::remove(QDir(QDir::tempPath()).filePath(labels.first().name));
}
