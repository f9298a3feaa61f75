/*
 * Checks the way from a chat message to a picture: finding the subject in the request, choosing a
 * style, translating the subject, drawing, and turning the outcome into an answer. A scripted
 * model plays the translator and a fake creator the generator, and both record what they were
 * asked. The fixture's make() runs the whole path with a factory that hands out that creator or
 * fails first. Results are compared together with the research log, since the log shows how far a
 * run got. The last tests cover the PNG conversion and the temporary copy.
 */
#include "documents/ImageMaker.h"
#include "documents/PngPicture.h"
#include "platform/lm/ScriptedModel.h"
#include "platform/store/DataFolder.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Style = ImageCreator::Style;
using Kind = ImageCreator::Error::Kind;

namespace {

// A generator that draws a small picture, ends without one, or fails where the test says.
class FakeCreator : public ImageCreator {
public:
    QList<Style> styles{Style::animation, Style::illustration, Style::sketch};
    // A picture file in a format other than PNG: the answer carries it as PNG.
    std::optional<QByteArray> picture = bitmapOf(solidImage());
    // Set to make firstImage throw. The subject and style are recorded before that, so a failed
    // drawing still shows what was asked for.
    std::optional<Kind> drawingFails;
    QStringList subjects;
    QList<Style> stylesAsked;

    // The size of 8 by 6 is checked again after the conversion to PNG.
    static QImage solidImage() {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        return image;
    }

    static QByteArray bitmapOf(const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    }

    QList<Style> availableStyles() const override { return styles; }
    QCoro::Task<std::optional<QByteArray>> firstImage(QString subject, Style style) override {
        subjects.append(subject);
        stylesAsked.append(style);
        // Thrown inside a coroutine, the error is kept in the task and surfaces where the task is
        // awaited, as with a generator that fails midway.
        if (drawingFails)
            throw Error(*drawingFails);
        co_return picture;
    }
};

class ImageMakerTest : public ::testing::Test {
protected:
    ImageMaker::Result make(const QString& subject, const QString& prompt, Lang lang,
                            std::optional<Kind> settingUpFails = std::nullopt) {
        // A lambda coroutine reads its captures from the lambda object, not from its own frame.
        // The factory is therefore a named local, alive until wait() has returned the result.
        ImageCreator::Factory factory = [this, settingUpFails]() -> QCoro::Task<std::shared_ptr<ImageCreator>> {
            if (settingUpFails)
                throw ImageCreator::Error(*settingUpFails);
            // A copy: co_return moves from a member.
            co_return std::shared_ptr<ImageCreator>(creator);
        };
        return TestTasks::wait(ImageMaker::make(subject, prompt, lang, log, factory));
    }

    // The interface stays German throughout, so the answers are German even where make() is given
    // Lang::en. The lang argument decides about translating the subject, not about the wording of
    // the answer.
    UiLanguage german{Lang::de};
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    std::shared_ptr<FakeCreator> creator = std::make_shared<FakeCreator>();
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
};

}

TEST_F(ImageMakerTest, RequestsInThreeLanguagesYieldTheirSubject) {
    // The opening words and the closing ".", "!" or "?" fall away, while a comma inside the
    // subject stays, as in "two dogs, playing". A subject needs three characters as the reader
    // sees them: two flags are two characters although they take 8 UTF-16 units, and "e" with a
    // combining accent is one. So "🐱🐶" is refused and "🐱🐶🐭" accepted.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"Zeichne mir eine Katze"_s, u"eine Katze"_s},
        {u"bitte male uns das Meer bei Nacht!"_s, u"das Meer bei Nacht"_s},
        {u"Kannst du das erstellen? Erstell mir ein Bild von einem Leuchtturm."_s, u"einem Leuchtturm"_s},
        {u"Generiere eine Grafik: Sonnenuntergang am See"_s, u"Sonnenuntergang am See"_s},
        {u"Please draw me a red fox."_s, u"a red fox"_s},
        {u"Can you make an image of two dogs, playing?"_s, u"two dogs, playing"_s},
        {u"Generate a picture showing the Alps"_s, u"the Alps"_s},
        {u"Rita en häst"_s, u"en häst"_s},
        {u"Kan du skapa en bild av en båt?"_s, u"en båt"_s},
        {u"Gör en teckning: ett hus"_s, u"ett hus"_s},
        // Too short after pattern 3 ("Me!"), still too short for every later pattern.
        {u"Draw me!"_s, std::nullopt},
        // Pattern 3's subject ("me") is too short; pattern 4 then takes the next line.
        {u"Draw me!\nCreate an image of a bridge"_s, u"a bridge"_s},
        {u"Male mir ein: ?"_s, std::nullopt},
        // The length counts characters as the reader sees them, not UTF-16 code units.
        {u"Draw 🐱🐶"_s, std::nullopt},
        {u"Draw 🇸🇪🇩🇪!"_s, std::nullopt},
        {u"Draw e\u0301e\u0301"_s, std::nullopt},
        {u"Draw 🐱🐶🐭"_s, u"🐱🐶🐭"_s},
        {u"Wie spät ist es?"_s, std::nullopt},
        {u"Ich mag das Bild von gestern"_s, std::nullopt},
        // "mal" as a particle before something to say, and "draw up" a list, make no picture.
        {u"Mal eine Frage: wie lange kocht ein Ei?"_s, std::nullopt},
        {u"Mal ein anderes Thema"_s, std::nullopt},
        {u"Mal eine Katze mit Hut"_s, u"eine Katze mit Hut"_s},
        {u"Draw up a packing list for Sweden"_s, std::nullopt},
        {u"Draw a conclusion from these numbers"_s, std::nullopt},
        {u"Draw a map of Sweden"_s, u"a map of Sweden"_s},
    };
    for (const auto& [text, subject] : cases)
        EXPECT_EQ(ImageMaker::request(text), subject) << text.toStdString();
}

TEST_F(ImageMakerTest, StyleFollowsTheWordsAndWhatTheGeneratorOffers) {
    const QList<Style> all{Style::animation, Style::illustration, Style::sketch};
    // Illustration stands first here, unlike in the other list, so the test can tell a fallback to
    // the first offered style from a fixed preference for animation.
    const QList<Style> noSketch{Style::illustration, Style::animation};
    EXPECT_EQ(ImageMaker::style(u"Zeichne eine SKIZZE von einem Haus"_s, all), Style::sketch);
    EXPECT_EQ(ImageMaker::style(u"Zeichne eine Skizze von einem Haus"_s, noSketch), Style::illustration);
    EXPECT_EQ(ImageMaker::style(u"rita en skiss av en bil"_s, all), Style::sketch);
    EXPECT_EQ(ImageMaker::style(u"make an illustration of a fox"_s, all), Style::illustration);
    EXPECT_EQ(ImageMaker::style(u"draw a fox"_s, all), Style::animation);
    EXPECT_EQ(ImageMaker::style(u"draw a fox"_s, {Style::sketch}), Style::sketch);
    // With nothing on offer the answer is still a style, animation, even though a sketch was asked
    // for.
    EXPECT_EQ(ImageMaker::style(u"draw a sketch"_s, {}), Style::animation);
}

TEST_F(ImageMakerTest, AGermanSubjectIsDrawnInEnglishAndAnsweredAsWritten) {
    // This reply serves as the translation, so it should reach the creator but not the user.
    model->queueReply(u"a cat on a roof"_s);

    // The subject says what to draw, while the style comes from the whole prompt: "Skizze" stands
    // only there.
    const ImageMaker::Result result = make(u"eine Katze auf dem Dach"_s, u"Zeichne mir eine Skizze"_s, Lang::de);

    EXPECT_EQ(result.text, u"Hier ist dein Bild: **eine Katze auf dem Dach**"_s);
    ASSERT_TRUE(result.png);
    EXPECT_TRUE(result.png->startsWith("\x89PNG")) << "the bitmap the generator drew is kept as PNG";
    EXPECT_EQ(PngPicture::decoded(*result.png)->size(), QSize(8, 6));
    EXPECT_FALSE(result.useSheet);
    EXPECT_EQ(creator->subjects, QStringList{u"a cat on a roof"_s});
    EXPECT_EQ(creator->stylesAsked, QList<Style>{Style::sketch});
    // Like the answer, the log names the subject as the user wrote it.
    EXPECT_EQ(log->entries(), QStringList{u"Bild: eine Katze auf dem Dach"_s});
    ASSERT_EQ(model->calls().size(), 1);
    // The subject goes to the model as the complete prompt, without the request around it.
    EXPECT_EQ(model->calls().first().prompt, u"eine Katze auf dem Dach"_s);
}

TEST_F(ImageMakerTest, EnglishIsNotTranslatedAndAFailedTranslationDrawsTheSubjectItself) {
    // No reply is queued, and none is needed: an English subject goes to the creator directly.
    make(u"a red fox"_s, u"draw a red fox"_s, Lang::en);
    EXPECT_TRUE(model->calls().isEmpty());

    // A refused translation does not end the run; the Swedish subject is drawn as it stands.
    model->queueError(GenerationError::Kind::guardrailViolation);
    make(u"en röd räv"_s, u"rita en röd räv"_s, Lang::sv);

    // The creator is shared by both runs, so the list holds one subject from each.
    EXPECT_EQ(creator->subjects, (QStringList{u"a red fox"_s, u"en röd räv"_s}));
}

TEST_F(ImageMakerTest, FailuresBecomeAnswersOrTheNoGeneratorRoad) {
    struct Case {
        std::optional<Kind> settingUp;
        std::optional<Kind> drawing;
        ImageMaker::Result result;
        QStringList log;
    };
    const QString declined = u"Das Bild ließ sich nicht erzeugen. Manche Motive (z. B. echte Personen) lehnt der "
                             u"Bildgenerator ab."_s;
    const QString noGenerator = u"Bild: kein Bildgenerator auf diesem Computer"_s;
    // The log tells the two stages apart: "Bild: a fox" appears once drawing starts, so it is
    // absent when setting up fails. The kind decides the rest. An unsupported or unavailable
    // generator leads to the sheet without a text, and a forbidden or declined drawing to a text
    // without the sheet. Only an unsupported generator also sets notSupported.
    const Case cases[] = {
        {Kind::notSupported, {}, {.useSheet = true, .notSupported = true}, {noGenerator}},
        {Kind::unavailable, {}, {.useSheet = true}, {noGenerator}},
        {{}, Kind::unavailable, {.useSheet = true}, {u"Bild: a fox"_s, noGenerator}},
        {Kind::backgroundCreationForbidden, {},
         {.text = u"Bilder lassen sich nur erzeugen, wenn Velmora im Vordergrund ist."_s}, {}},
        {{}, Kind::declined, {.text = declined}, {u"Bild: a fox"_s}},
    };
    for (const Case& c : cases) {
        // The log and the creator outlast a round, so both are set afresh; an empty c.drawing also
        // clears the failure of the round before.
        log->clear();
        creator->drawingFails = c.drawing;
        EXPECT_EQ(make(u"a fox"_s, u"draw a fox"_s, Lang::en, c.settingUp), c.result);
        EXPECT_EQ(log->entries(), c.log);
    }
}

TEST_F(ImageMakerTest, NoPictureOrAnyOtherFailureLeadsToTheNoGeneratorRoad) {
    // The generator now ends normally but without a picture, which gives both a text and the
    // sheet.
    creator->picture.reset();
    EXPECT_EQ(make(u"a fox"_s, u"draw a fox"_s, Lang::en),
              (ImageMaker::Result{.text = u"Es wurde kein Bild erzeugt."_s, .useSheet = true}));

    log->clear();
    ImageCreator::Factory broken = []() -> QCoro::Task<std::shared_ptr<ImageCreator>> {
        // This is not an ImageCreator::Error, so it tests the general fallback: the sheet, with no
        // text and no log entry. The co_return below is never reached, but it makes the lambda a
        // coroutine; without it the exception would leave the call itself instead of the task.
        throw std::runtime_error("no GPU");
        co_return std::shared_ptr<ImageCreator>();
    };
    EXPECT_EQ(TestTasks::wait(ImageMaker::make(u"a fox"_s, u"draw a fox"_s, Lang::en, log, broken)),
              ImageMaker::Result{.useSheet = true});
    EXPECT_TRUE(log->entries().isEmpty());
}

TEST_F(ImageMakerTest, ThisComputersGeneratorIsNotSupported) {
    // With no factory passed, the default one is used, and it ends like the unsupported case
    // above.
    const ImageMaker::Result result = TestTasks::wait(ImageMaker::make(u"a fox"_s, u"draw a fox"_s, Lang::en, log));
    EXPECT_EQ(result, (ImageMaker::Result{.useSheet = true, .notSupported = true}));
    EXPECT_EQ(log->entries(), QStringList{u"Bild: kein Bildgenerator auf diesem Computer"_s});
}

TEST_F(ImageMakerTest, PicturesReEncodeAsPngAndOtherBytesStayAsTheyAre) {
    const QByteArray png = *PngPicture::of(FakeCreator::solidImage());
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    // A null image cannot be encoded and unreadable bytes cannot be decoded; both give nullopt
    // instead of an empty value.
    EXPECT_EQ(PngPicture::of(QImage()), std::nullopt);
    EXPECT_EQ(PngPicture::decoded("not a picture"), std::nullopt);
    // Bytes that are no picture come back unchanged, so a result is not lost because it could not
    // be converted.
    EXPECT_EQ(ImageMaker::pngOrRaw("not a picture"), QByteArray("not a picture"));
    EXPECT_EQ(ImageMaker::pngOrRaw(png), png);
}

TEST_F(ImageMakerTest, TheTemporaryCopyLiesInThePrivateFolderUnderOneNamePerPicture) {
    const QByteArray png = *PngPicture::of(FakeCreator::solidImage());
    const QString path = ImageMaker::tempPath(png);

    // The same bytes give the same path, so repeated calls do not pile up copies.
    EXPECT_EQ(ImageMaker::tempPath(png), path);
    const QFileInfo file(path);
    EXPECT_EQ(file.absolutePath(), DataFolder::temporaryPath());
    EXPECT_TRUE(file.fileName().contains(QRegularExpression(u"^Velmora-Bild-[0-9]{1,5}\\.png$"_s)))
        << file.fileName().toStdString();
    // The mask covers reading and writing by group and others, and no bit of it may be set.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), png);
}
