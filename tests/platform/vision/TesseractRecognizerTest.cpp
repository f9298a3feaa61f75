#include "platform/vision/TextRecognizer.h"
#include "support/TestTasks.h"

#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
QString recognized(const QStringList& languages, const QImage& image) {
    return TestTasks::wait(TextRecognizer::tesseract(languages)->recognize(image));
}
}

// Reading real text is tested with the attachment loader; these cost no recognition time.
TEST(TesseractRecognizer, FindsNothingInABlankOrMissingImage) {
    const std::shared_ptr<TextRecognizer> recognizer = TextRecognizer::tesseract();
    QImage blank(300, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);

    EXPECT_EQ(TestTasks::wait(recognizer->recognize(blank)), QString());
    EXPECT_EQ(TestTasks::wait(recognizer->recognize(QImage())), QString());
}

TEST(TesseractRecognizer, WithoutLanguageDataItRecognisesNothing) {
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::black);
    EXPECT_EQ(recognized({QStringLiteral("xx-not-installed")}, image), QString());
}

// A quit asks whether the recognition thread is done within its own grace: it gets its answer
// by the deadline while an engine still loads its languages, and yes once the thread is idle.
TEST(TesseractRecognizer, SaysByTheDeadlineWhetherItsThreadIsDone) {
    const std::shared_ptr<TextRecognizer> recognizer = TextRecognizer::tesseract();
    {
        const std::shared_ptr<TextRecognizer> series = recognizer->series();
        EXPECT_FALSE(TextRecognizer::allFinishedBy(QDeadlineTimer(20))) << "the engine loads for half a second";
    }
    EXPECT_TRUE(TextRecognizer::allFinishedBy(QDeadlineTimer(120000)));
}

namespace {
// Everything written to the process's standard error while it lives.
class CapturedStandardError {
public:
    CapturedStandardError() {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { restore(); }

    QString text() {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};
}

// `velmora ask` and `summarize` print to the terminal: Tesseract's remarks must not reach it.
TEST(TesseractRecognizer, PrintsNothingToTheTerminal) {
    QImage blank(300, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    CapturedStandardError terminal;
    EXPECT_EQ(recognized({QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("swe")}, blank), QString());
    EXPECT_EQ(recognized({QStringLiteral("xx-not-installed")}, blank), QString());
    EXPECT_EQ(terminal.text(), QString());
}
