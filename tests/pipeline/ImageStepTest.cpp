/*
 * Checks when a message is taken as a request for a picture and what the turn then shows. Where
 * nothing else is set up, the turn finds no generator and says so; drawHere() puts a scripted one
 * in its place, which draws, ends empty or fails. A picture request is handled without the model
 * and ends the turn, and is not archived. Messages that merely mention a picture go on to the
 * model, so those cases script a route and a reply before sending.
 */
#include "TurnFixture.h"

#include "documents/ImageMaker.h"
#include "documents/PngPicture.h"
#include "pipeline/ImageStep.h"

#include "support/TestCalendar.h"

#include <QDirIterator>

using namespace Qt::Literals::StringLiterals;

namespace {

// Draws one small picture of whatever it is asked for, or ends or fails as the test says.
class DrawingCreator : public ImageCreator {
public:
    // The two failures differ in type: unavailable throws the creator's own Error, crash a plain
    // std::runtime_error as foreign code might. The value nothing ends normally, without a
    // picture.
    enum class Drawing { picture, nothing, unavailable, crash };
    explicit DrawingCreator(Drawing drawing) : m_drawing(drawing) {}

    QList<Style> availableStyles() const override { return {Style::animation}; }
    // A coroutine, so what it throws is kept in the task and reaches whoever awaits it, not the
    // caller at the moment of the call.
    QCoro::Task<std::optional<QByteArray>> firstImage(QString, Style) override {
        if (m_drawing == Drawing::unavailable)
            throw Error(Error::Kind::unavailable);
        if (m_drawing == Drawing::crash)
            throw std::runtime_error("out of video memory");
        if (m_drawing == Drawing::nothing)
            co_return std::nullopt;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        co_return PngPicture::of(image);
    }

private:
    Drawing m_drawing;
};

class ImageStepTest : public TurnFixture {
protected:
    // Replaces the detector of the image step, so it has to be called before the message is sent.
    void drawHere(DrawingCreator::Drawing drawing = DrawingCreator::Drawing::picture) {
        // The detector gets a factory and not a creator. The factory runs after drawHere() has
        // returned, hence the capture by value.
        workers.detectors[TurnStep::image] =
            ImageStep::detector([drawing]() -> QCoro::Task<std::shared_ptr<ImageCreator>> {
                co_return std::make_shared<DrawingCreator>(drawing);
            });
    }
};

const QString noGeneratorLine = u"Bild: kein Bildgenerator auf diesem Computer"_s;

}

TEST_F(ImageStepTest, ARequestInAnyLanguageSaysNoGeneratorIsInstalledInTheInterfacesLanguage) {
    struct Case {
        Lang ui;
        QString text;
        QString status;
        QString answer;
    };
    // The first three cases ask in the interface's language. The last two mix them, English in a
    // German interface and Swedish in an English one, to show that status and answer follow the
    // interface and not the request.
    const Case cases[] = {
        {Lang::de, u"Zeichne mir eine Katze"_s, u"Male das Bild … (das dauert einen Moment)"_s,
         u"Auf diesem Computer ist kein Bildgenerator installiert, darum kann ich keine Bilder erstellen."_s},
        {Lang::en, u"Please draw me a lighthouse"_s, u"Creating the image … (this takes a moment)"_s,
         u"No image generator is installed on this computer, so I can't create pictures."_s},
        {Lang::sv, u"Rita en häst"_s, u"Skapar bilden … (det tar en stund)"_s,
         u"Ingen bildgenerator är installerad på den här datorn, så jag kan inte skapa bilder."_s},
        {Lang::de, u"Create an image of a bridge"_s, u"Male das Bild … (das dauert einen Moment)"_s,
         u"Auf diesem Computer ist kein Bildgenerator installiert, darum kann ich keine Bilder erstellen."_s},
        {Lang::en, u"Kan du skapa en bild av en båt?"_s, u"Creating the image … (this takes a moment)"_s,
         u"No image generator is installed on this computer, so I can't create pictures."_s},
    };
    for (const Case& c : cases) {
        startOver();
        // A named object, so it lasts to the end of the pass and covers the checks as well as the
        // turn.
        const UiLanguage ui(c.ui);
        const QStringList shown = workingTextsDuring(c.text);

        EXPECT_EQ(shown, QStringList{c.status}) << c.text.toStdString();
        EXPECT_EQ(last().text, c.answer);
        EXPECT_FALSE(last().working);
        EXPECT_EQ(last().tools, QStringList{noGeneratorLine});
        EXPECT_TRUE(last().imageData.isEmpty());
        EXPECT_EQ(chat.imageRequest(), std::nullopt);
        EXPECT_FALSE(chat.isBusy());
        // The request is recognised from its words, without asking the model.
        EXPECT_TRUE(model->calls().isEmpty());
        EXPECT_TRUE(archived().isEmpty());
        EXPECT_TRUE(memoryUpdates.isEmpty());
    }
}

// The picture step comes first in the chain and ends the turn: a reminder asked for after the
// picture is not written.
TEST_F(ImageStepTest, APictureAskedForFirstEndsTheTurnBeforeAnyLaterStep) {
    // Set up before the turn, so that a reminder written by mistake would land in this calendar's
    // folder, where the search below looks for .ics files.
    const TestCalendar calendar{TestCalendar::christmasMorning()};

    const QStringList shown = workingTextsDuring(u"Male mir ein Bild von einer Katze und erinnere mich morgen an Milch"_s);

    EXPECT_EQ(shown, QStringList{u"Male das Bild … (das dauert einen Moment)"_s});
    EXPECT_EQ(last().text, u"Auf diesem Computer ist kein Bildgenerator installiert, darum kann ich keine Bilder erstellen."_s);
    EXPECT_FALSE(QDirIterator(calendar.path(), {u"*.ics"_s}, QDir::Files, QDirIterator::Subdirectories).hasNext());
    EXPECT_TRUE(model->calls().isEmpty());

    // "Male" leading a statement about males draws nothing.
    for (const QString& statement : {u"Male Katzen werden größer als weibliche."_s, u"Male nurses are still rare here."_s}) {
        SCOPED_TRACE(statement.toStdString());
        startOver();
        routeAs(Art::antwort);
        model->queueReply(u"Antwort"_s);
        send(statement);
        EXPECT_EQ(last().text, u"Antwort"_s);
    }
}

TEST_F(ImageStepTest, ADrawnPictureIsTheAnswersOnlyImage) {
    drawHere();
    send(u"Draw me a fox"_s);

    // The subject is taken from the request as it was written, so "a fox" stays English inside the
    // German sentence.
    EXPECT_EQ(last().text, u"Hier ist dein Bild: **a fox**"_s);
    ASSERT_EQ(last().imageData.size(), 1);
    // DrawingCreator paints 4 by 4 pixels, so this size shows that the answer holds its picture
    // and that the bytes can be decoded.
    EXPECT_EQ(PngPicture::decoded(last().imageData.first())->size(), QSize(4, 4));
    EXPECT_EQ(last().tools, QStringList{u"Bild: a fox"_s});
    EXPECT_EQ(chat.imageRequest(), std::nullopt);
    EXPECT_TRUE(archived().isEmpty());
    EXPECT_TRUE(memoryUpdates.isEmpty());
}

TEST_F(ImageStepTest, NotAskedWithAnAttachmentOrWithToolsOff) {
    // With an attachment the same words are a question about the file, so they go to the model and
    // the line about the missing generator must not show.
    const ChatAttachment note{.name = u"notiz.txt"_s, .kind = ChatAttachment::Kind::text, .text = u"Katzen"_s};
    routeAs(Art::antwort);
    model->queueReply(u"Eine Notiz über Katzen."_s);
    model->queueReply(u"Eine Notiz über Katzen."_s);
    send(u"Zeichne mir eine Katze"_s, {note});
    EXPECT_TRUE(modelAnswered());
    EXPECT_FALSE(last().tools.contains(noGeneratorLine));

    startOver();
    // With tools off the picture step is not asked at all, and the model's own reply becomes the
    // answer.
    chat.setUseTools(false);
    model->queueReply(u"Ich kann nicht zeichnen."_s);
    send(u"Zeichne mir eine Katze"_s);
    EXPECT_EQ(last().text, u"Ich kann nicht zeichnen."_s);
    chat.setUseTools(true);
}

TEST_F(ImageStepTest, AGeneratorThatDrawsNothingOrFailsIsNotCalledMissing) {
    using Drawing = DrawingCreator::Drawing;
    struct Case {
        Drawing drawing;
        QString answer;
    };
    const QString failed = u"Das Bild ließ sich nicht erzeugen. Manche Motive (z. B. echte Personen) lehnt der "
                           u"Bildgenerator ab."_s;
    // An empty result has a sentence of its own. Both exceptions share the other one, so an error
    // of an unexpected type is caught as well, and neither outcome claims that no generator is
    // installed.
    const Case cases[] = {
        {Drawing::nothing, u"Es wurde kein Bild erzeugt."_s},
        {Drawing::unavailable, failed},
        {Drawing::crash, failed},
    };
    for (const Case& c : cases) {
        startOver();
        drawHere(c.drawing);
        send(u"Draw me a fox"_s);

        EXPECT_EQ(last().text, c.answer) << int(c.drawing);
        EXPECT_TRUE(last().imageData.isEmpty());
        EXPECT_FALSE(last().working);
        EXPECT_FALSE(chat.isBusy());
        EXPECT_TRUE(archived().isEmpty());
    }
}

// A picture someone asks for in a pasted, quoted or reported text is what the user talks
// about: the model answers, nothing is drawn.
TEST_F(ImageStepTest, APictureAskedForInMaterialIsNotDrawn) {
    // 80 characters five times make 400, enough for the request to sit deep inside a longer text.
    const QString story = u"Am Montag fuhr Anna mit dem Zug nach Lübeck und schrieb abends über das Wetter. "_s.repeated(5);
    // Three ways of being someone else's words: direct speech in a pasted text to be summarised,
    // reported speech in a story, and a quotation the user asks about.
    const QString messages[] = {
        u"Fasse das zusammen:\n"_s + story + u"Ihr Bruder sagte: Mach ein Bild von einer Katze im Schnee. "_s + story,
        story + u"Then she asked him to create an image of a lighthouse at night. "_s + story,
        u"Mein Sohn hat gesagt „Erstelle ein Bild von einem Drachen“. Was meint er damit?"_s,
    };
    for (const QString& message : messages) {
        startOver();
        // A working generator is put in place, so that a missing picture means it was not asked
        // for and not that it could not be drawn.
        drawHere();
        routeAs(Art::antwort);
        model->queueReply(u"Eine Geschichte über Anna."_s);
        send(message);
        SCOPED_TRACE(message.left(60).toStdString());
        EXPECT_TRUE(modelAnswered());
        EXPECT_TRUE(last().imageData.isEmpty());
        EXPECT_FALSE(last().tools.contains(noGeneratorLine));
    }
    // The counterpart: the same cat in the snow, asked for by the user directly, is drawn.
    startOver();
    drawHere();
    send(u"Bitte mach mir ein Bild von einer Katze im Schnee"_s);
    EXPECT_EQ(last().imageData.size(), 1);
}

// A long request of the user's own asks in its first sentence; the rest are its details.
TEST_F(ImageStepTest, ALongPictureRequestOfTheUsersOwnIsDrawn) {
    // The details mention a picture themselves, the old one of a sailing ship on the wall. It is
    // part of the scene and must not hide the request in the opening.
    const QString details =
        u" auf einem roten Sofa sitzt, neben ihr ein Korb mit Wolle, im Hintergrund ein Fenster mit Blick auf einen "
        "verschneiten Garten, in dem zwei Kinder einen Schneemann bauen. Das Licht soll warm sein, wie am späten "
        "Nachmittag, und an der Wand hängt ein altes Bild von einem Segelschiff auf stürmischer See."_s;
    // One opening is a command and the other a question with the verb at its end; both count as
    // the user's own request.
    for (const QString& opening : {u"Zeichne mir eine Katze, die"_s, u"Kannst du mir eine Katze malen, die"_s}) {
        startOver();
        drawHere();
        send(opening + details);
        SCOPED_TRACE(opening.toStdString());
        EXPECT_EQ(last().imageData.size(), 1);
    }
    // Near miss: the same words told of someone else.
    startOver();
    drawHere();
    // This message is meant for the model, so it needs a route and a reply, unlike the two that
    // are drawn.
    routeAs(Art::antwort);
    model->queueReply(u"Eine schöne Idee."_s);
    send(u"Meine Tochter zeichnete gestern eine Katze, die"_s + details);
    EXPECT_TRUE(last().imageData.isEmpty());
}
