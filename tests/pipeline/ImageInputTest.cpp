/*
 * Checks whether an attached picture itself reaches the model or just the text recognised in it.
 * Both tests send the same photo through sendPhoto() and then inspect the transcript of the
 * streamed call. Support for images has to be set before sending, since it decides what the turn
 * hands over.
 */
#include "TurnFixture.h"

#include "documents/ImageMaker.h"
#include "documents/PngPicture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class ImageInputTest : public TurnFixture {
protected:
    ImageInputTest() {
        QImage cyan(6, 4, QImage::Format_RGB32);
        cyan.fill(Qt::darkCyan);
        photo = *PngPicture::of(cyan);
    }

    // The streamed request of the turn: the one whose transcript the answer continued.
    Transcript answerTranscript() const {
        for (const ScriptedCall& call : model->calls()) {
            if (call.streamed)
                return call.transcript;
        }
        // ASSERT macros need a function returning void, so this records the failure and goes on
        // with an empty transcript.
        ADD_FAILURE() << "the model streamed no answer";
        return {};
    }

    static qsizetype promptsWithImages(const Transcript& transcript) {
        return std::count_if(transcript.entries.cbegin(), transcript.entries.cend(),
                             [](const TranscriptEntry& entry) { return !entry.images.isEmpty(); });
    }

    void sendPhoto() {
        const ChatAttachment attached{.name = u"strand.jpg"_s, .kind = ChatAttachment::Kind::image,
                                      .text = u"Bild: strand.jpg\nKein Text erkannt."_s, .image = photo};
        routeAs(Art::antwort);
        model->queueReply(u"Ein Strand bei Sonnenuntergang."_s);
        send(u"Was ist auf dem Bild?"_s, {attached});
    }

    QByteArray photo;  // as the attachment keeps it
};

}

TEST_F(ImageInputTest, AModelThatSeesPicturesGetsTheAttachedImageInTheFileSession) {
    model->setSupportsImages(true);
    sendPhoto();

    const Transcript seen = answerTranscript();
    // Guards the at() below, which must not get a negative index.
    ASSERT_GE(seen.entries.size(), 3);
    // The pictures travel in an entry of their own, right before the question.
    const TranscriptEntry& images = seen.entries.at(seen.entries.size() - 2);
    EXPECT_EQ(images.text, u"Angehängte Bilder: strand.jpg"_s);
    EXPECT_EQ(images.images, QList<QByteArray>{photo});
    EXPECT_TRUE(seen.entries.last().text.startsWith(u"Was ist auf dem Bild?"_s));
    EXPECT_TRUE(last().tools.contains(u"Bild an das Modell übergeben"_s));
    EXPECT_EQ(last().text, u"Ein Strand bei Sonnenuntergang."_s);
}

TEST_F(ImageInputTest, AnyOtherModelReadsOnlyTheRecognisedText) {
    sendPhoto();

    const Transcript seen = answerTranscript();
    // Image support was not switched on here, so the photo must stay out of the transcript, while
    // its recognised text goes along with the question.
    EXPECT_EQ(promptsWithImages(seen), 0);
    EXPECT_TRUE(seen.entries.last().text.contains(u"Kein Text erkannt."_s));
    EXPECT_FALSE(last().tools.contains(u"Bild an das Modell übergeben"_s));
}
