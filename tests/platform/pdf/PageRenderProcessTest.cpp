/*
 * Checks the drawing of PDF pages and the decoding of pictures in a separate helper program, and
 * what the caller gets when that helper hangs, floods, dies or is missing. Tests call render or
 * readPicture, which hand the bytes to the helper and return an outcome with an image that stays
 * null unless the outcome is drawn. Two tests start the helper by hand to see how it exits, and
 * one runs the whole app and finds its helper through /proc, so they need Linux. The folder
 * searched for the helper is shared by the whole test process and is overridden for one scope at a
 * time.
 */
#include "platform/pdf/PageRenderProcess.h"
#include "platform/pdf/PdfPages.h"
#include "support/HostilePdfs.h"
#include "support/HostilePictures.h"
#include "support/PdfBuilder.h"
#include "support/PrivateHome.h"
#include "support/ScratchFolder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {
using Outcome = PageRenderProcess::Outcome;

const QString helperName = QStringLiteral("velmora-render-page");

// Whether the process lives and is not a zombie waiting for a parent that does not reap.
bool runs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the program's name, which stands in parentheses and may itself hold
    // spaces or a ')'. Searching from the end finds the true close: in "42 (a) b) S 1" the letter
    // two places after it is S. An empty read, as when the process ends in between, gives -1 and
    // counts as not running.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName > 0 && line.mid(afterName + 2, 1) != "Z";
}

// The running drawing programs whose parent is `parent`.
QList<qint64> helpersOf(qint64 parent) {
    QList<qint64> helpers;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || !runs(pid))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this read; it is passed over rather than
        // failing the search.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // What follows the last ')' starts with the state and then the parent's pid: "S 1234 ..."
        // gives 1234 at position 1.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        // The kernel cuts the name in stat to 15 characters, too few for this program's name, so
        // the name comes from the exe link. That also leaves out a child that was forked but has
        // not yet become the helper.
        const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (fields.value(1).toLongLong() == parent && QFileInfo(program).fileName() == helperName)
            helpers.append(pid);
    }
    return helpers;
}

// A stand-in for the drawing program: a shell script named as it is.
void writeProgram(const ScratchFolder& folder, const QString& name, const QByteArray& script) {
    // The file has to exist before its permissions can be set, and without the execute bit it
    // could not be started.
    folder.write(name, "#!/bin/sh\n" + script + "\n");
    QFile::setPermissions(folder.path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The helper started by hand as the app starts it, with `parent` as the pid it is given.
struct Started {
    // These defaults are what runHelper returns for a run it had to kill. Exit code -1 with a
    // normal exit satisfies neither of the tests that use it, so a timeout fails them instead of
    // passing as an early end.
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    qint64 elapsedMs = 0;
};

Started runHelper(const QStringList& arguments, const QByteArray& input, int waitMs) {
    QProcess helper;
    QElapsedTimer clock;
    clock.start();
    helper.start(PageRenderProcess::program(), arguments);
    helper.write(input);
    // Closing the channel gives the helper the end of its input; a program that reads to the end
    // would otherwise wait until the time is up.
    helper.closeWriteChannel();
    if (!helper.waitForFinished(waitMs)) {
        helper.kill();
        // Waits without a limit, so that the killed process is reaped before its QProcess goes out
        // of scope.
        helper.waitForFinished(-1);
        return {};
    }
    return {helper.exitCode(), helper.exitStatus(), clock.elapsed()};
}

// Overrides the helper's folder for one scope, so that an early return from a test cannot leave
// the override to the tests after it. The destructor clears the override rather than restoring an
// earlier one, so two of these must not be nested.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& folder) { PageRenderProcess::setProgramFolderForTesting(folder); }
    ~ProgramFolder() { PageRenderProcess::setProgramFolderForTesting(std::nullopt); }
};

QImage scan() {
    QImage image(120, 170, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the painting is finished before
    // the image is returned.
    QPainter(&image).fillRect(QRect(10, 10, 60, 8), Qt::black);
    return image;
}

// One PDF that takes very long to draw, with the name that a failing check prints.
struct Hostile {
    const char* name;
    QByteArray pdf;
};

std::vector<Hostile> hostilePdfs() {
    return {{"pattern of glyphs", HostilePdfs::patternOfGlyphs()},
            {"pattern of lines", HostilePdfs::patternOfLines()},
            {"forms of lines", HostilePdfs::formsOfLines()},
            {"scan over forms", HostilePdfs::scanOverFormsOfLines(scan())},
            {"Type 3 fan-out", HostilePdfs::type3FanOut()}};
}
}

TEST(PageRenderProcess, DrawsThePageAsPopplerDoesInShadesOfGrey) {
    const QByteArray pdf = PdfBuilder().addScanPage(scan(), {842, 595}).addTextPage({QStringLiteral("Zweite")}).build();

    const PageRenderProcess::Rendered first = PageRenderProcess::render(pdf, 0, 2000, QDeadlineTimer(60000));

    EXPECT_EQ(first.outcome, Outcome::drawn);
    EXPECT_EQ(first.image.format(), QImage::Format_Grayscale8);
    // The same page is drawn within the test process and turned to grey, so a pixel changed on the
    // way back from the helper fails the comparison.
    EXPECT_EQ(first.image, PdfPages::open(pdf)->render(0, 2000).convertToFormat(QImage::Format_Grayscale8));
    // The longer side gets the size asked for, the other keeps the proportion and is cut to whole
    // pixels: 2000 × 595 / 842 = 1413.3 gives 1413.
    EXPECT_EQ(first.image.size(), QSize(2000, 1413));
    // A portrait page, so the height is the side that is asked for. 300 × 595 / 842 = 211.995
    // gives 211, which shows that the width is cut and not rounded.
    EXPECT_EQ(PageRenderProcess::render(pdf, 1, 300, QDeadlineTimer(60000)).image.size(), QSize(211, 300));
}

TEST(PageRenderProcess, FailsForWhatCannotBeDrawn) {
    const QByteArray pdf = PdfBuilder().addTextPage({QStringLiteral("Eine Seite")}).build();
    const struct {
        const char* name;
        QByteArray pdf;
        int index;
    } cases[] = {
        {"no PDF", "kein PDF", 0},
        {"no such page", pdf, 1},
        {"locked", PdfBuilder().addTextPage({QStringLiteral("Geheim")}).lockWithPassword().build(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageRenderProcess::Rendered rendered = PageRenderProcess::render(c.pdf, c.index, 500, QDeadlineTimer(60000));
        // The outcome is failed and not unavailable: the helper is there, it is the input that
        // cannot be drawn.
        EXPECT_EQ(rendered.outcome, Outcome::failed);
        EXPECT_TRUE(rendered.image.isNull());
    }
}

// Each of these pages kept Poppler drawing for minutes, its abort check never asked.
TEST(PageRenderProcess, APageThatDrawsWithoutEndIsEndedAtTheDeadlineOrWhenStopped) {
    for (const Hostile& hostile : hostilePdfs()) {
        SCOPED_TRACE(hostile.name);
        QElapsedTimer clock;
        clock.start();
        const PageRenderProcess::Rendered late = PageRenderProcess::render(hostile.pdf, 0, 2000, QDeadlineTimer(300));
        EXPECT_EQ(late.outcome, Outcome::outOfTime);
        EXPECT_TRUE(late.image.isNull());
        // The two seconds on top of the deadline are slack for starting and ending the helper on a
        // busy machine.
        EXPECT_LT(clock.elapsed(), 300 + 2000);

        // The stop condition below reads this clock. Without the restart it would already be past
        // 200 ms from the first run and would stop the drawing at its first question.
        clock.restart();
        // The deadline never comes, so nothing but the stop condition can end this run in time.
        const PageRenderProcess::Rendered stopped = PageRenderProcess::render(
            hostile.pdf, 0, 2000, QDeadlineTimer(QDeadlineTimer::Forever), [&] { return clock.elapsed() > 200; });
        EXPECT_EQ(stopped.outcome, Outcome::stopped);
        EXPECT_LT(clock.elapsed(), 200 + 2000);
    }
}

// The app killed while its helper drew a page of a quarter of an hour: the helper went on
// alone, reparented to init, a core busy. However the app ends, its helper ends with it.
TEST(PageRenderProcess, TheHelperEndsWithTheAppHoweverTheAppIsKilled) {
    const ScratchFolder folder;
    QDir().mkpath(folder.path(QStringLiteral("runtime")));
    QFile::setPermissions(folder.path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.write(QStringLiteral("muster.pdf"), HostilePdfs::patternOfGlyphs());
    // SIGKILL cannot be caught, so no cleanup in the app can cover it: the helper has to end
    // without the app's doing. The other three could be handled by the app and must give the same
    // result.
    for (const int signal : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess app;
        app.setProcessEnvironment(PrivateHome::environment(folder));
        app.start(QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora"),
                  {QStringLiteral("summarize"), folder.path(QStringLiteral("muster.pdf"))});
        ASSERT_TRUE(app.waitForStarted());
        QList<qint64> helpers;
        // The timer is not valid until the first pass starts it, so the first pass always runs.
        // After that the search repeats every 50 ms until a helper shows up or 10 seconds have
        // gone.
        for (QElapsedTimer waited; helpers.isEmpty() && (!waited.isValid() || waited.elapsed() < 10000);) {
            if (!waited.isValid())
                waited.start();
            QThread::msleep(50);
            helpers = helpersOf(app.processId());
        }
        // Leaves the test when no helper was found, as first() below needs a list that is not
        // empty.
        ASSERT_EQ(helpers.size(), 1);
        QThread::msleep(300);  // drawing by now
        ::kill(pid_t(app.processId()), signal);
        app.waitForFinished(5000);
        // Gives the helper time to end after the app has gone. Its pid was noted while the app
        // lived, as it can no longer be found by its parent afterwards.
        QThread::msleep(2000);
        // A zombie counts as ended here, since the orphan's new parent may be slow to reap it or
        // never do so.
        EXPECT_FALSE(runs(helpers.first()));
    }
}

TEST(PageRenderProcess, AHelperWhoseParentIsGoneExitsAtOnce) {
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(gone.waitForFinished());
    const QString goneParent = QString::number(gone.processId());
    // The first argument is not the pid of this test, which is the process that really starts the
    // helper, so the helper finds its parent missing. The page is one that draws for minutes: an
    // end within a second means that the drawing was not waited for.
    const Started started = runHelper({goneParent, QStringLiteral("0"), QStringLiteral("page"), QStringLiteral("0"),
                                       QStringLiteral("2000")},
                                      HostilePdfs::patternOfGlyphs(), 5000);
    EXPECT_EQ(started.status, QProcess::NormalExit);
    EXPECT_EQ(started.exitCode, 4);
    EXPECT_LT(started.elapsedMs, 1000);
}

// Whatever happens to the app (stopped, or wedged before it ends the helper), a page draws
// no longer than the CPU time the helper was given.
TEST(PageRenderProcess, AHelperBoundsItsOwnCpuTime) {
    // The helper gets this test's own pid, so it finds its parent alive and goes on to draw. The
    // second argument is the CPU time in seconds, here one.
    const Started started =
        runHelper({QString::number(QCoreApplication::applicationPid()), QStringLiteral("1"), QStringLiteral("page"),
                   QStringLiteral("0"), QStringLiteral("2000")},
                  HostilePdfs::patternOfGlyphs(), 10000);
    // CrashExit means that a signal ended it. It was not the kill in runHelper, as that path
    // returns the defaults with NormalExit.
    EXPECT_EQ(started.status, QProcess::CrashExit);
    // Drawing on one thread cannot use a second of CPU time in much less than a second on the
    // clock, so an earlier end would have another cause. The upper bound is wider because a busy
    // machine stretches the clock but not the CPU time.
    EXPECT_GT(started.elapsedMs, 900);
    EXPECT_LT(started.elapsedMs, 4000);
}

// With the installed helper missing, any velmora-render-page on PATH ran, and every scanned
// page then held no text.
TEST(PageRenderProcess, TheHelperIsLookedForOnlyBesideTheProgramNeverOnPath) {
    const ScratchFolder folder;
    QDir(folder.path()).mkpath(QStringLiteral("build"));
    QDir(folder.path()).mkpath(QStringLiteral("prefix/bin"));
    QDir(folder.path()).mkpath(QStringLiteral("prefix/libexec/velmora"));
    QDir(folder.path()).mkpath(QStringLiteral("plain"));
    QDir(folder.path()).mkpath(QStringLiteral("elsewhere"));
    writeProgram(folder, QStringLiteral("build/") + helperName, "exit 1");
    writeProgram(folder, QStringLiteral("prefix/libexec/velmora/") + helperName, "exit 1");
    // Has the right name but no execute bit, so it must not be taken for the helper.
    folder.write(QStringLiteral("plain/") + helperName, "not a program");
    // The program is found in the folder itself, or from a bin folder under ../libexec/velmora as
    // in an installed tree. The last two folders hold nothing that can be run, and no other place
    // is tried for them.
    const struct {
        const char* folder;
        const char* found;
    } cases[] = {
        {"build", "build/velmora-render-page"},
        {"prefix/bin", "prefix/libexec/velmora/velmora-render-page"},
        {"plain", ""},
        {"elsewhere", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString expected = *c.found ? folder.path(QString::fromLatin1(c.found)) : QString();
        EXPECT_EQ(PageRenderProcess::programIn(folder.path(QString::fromLatin1(c.folder))), expected);
    }

    // A helper on PATH only is never run: drawing says the program is not there.
    QDir(folder.path()).mkpath(QStringLiteral("onPath"));
    // If this script were ever started it would leave a file named ran beside itself, which the
    // last check looks for.
    writeProgram(folder, QStringLiteral("onPath/") + helperName, "touch \"$(dirname \"$0\")/ran\"");
    const QByteArray path = qgetenv("PATH");
    // Put at the front of PATH, so that a search there would find this script first.
    qputenv("PATH", folder.path(QStringLiteral("onPath")).toLocal8Bit() + ':' + path);
    const ProgramFolder none(folder.path(QStringLiteral("elsewhere")));
    const QByteArray pdf = PdfBuilder().addTextPage({QStringLiteral("Eine Seite")}).build();
    EXPECT_EQ(PageRenderProcess::render(pdf, 0, 500, QDeadlineTimer(60000)).outcome, Outcome::unavailable);
    EXPECT_EQ(PageRenderProcess::readPicture("GIF89a", 500, 64, QDeadlineTimer(60000)).outcome, Outcome::unavailable);
    // The environment belongs to the whole process. The checks since the change are EXPECTs, which
    // do not leave the test, so this line is reached even when one of them fails.
    qputenv("PATH", path);
    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("onPath/ran"))));
}

// A helper that flooded its output took the app to 16.8 GB in 30 s: reading stops past what
// the largest page needs, and the page is refused.
TEST(PageRenderProcess, AHelperThatSaysMoreThanAPageNeedsIsEndedAndThePageRefused) {
    const QByteArray pdf = PdfBuilder().addTextPage({QStringLiteral("Eine Seite")}).build();
    const struct {
        const char* name;
        QByteArray script;
        Outcome outcome;
    } cases[] = {
        {"floods", "exec cat /dev/zero", Outcome::failed},
        {"floods after a page's header", "printf 'P5\\n2000 2000\\n255\\n'; exec cat /dev/zero", Outcome::failed},
        {"states a huge page", "printf 'P5\\n60000 60000\\n255\\n'; head -c 1000 /dev/zero", Outcome::failed},
        {"wrong arguments", "exit 2", Outcome::unavailable},
        {"killed", "kill -9 $$", Outcome::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder folder;
        // The input is read to its end first, so each result comes from what the script does next
        // and not from a write into a closed pipe.
        writeProgram(folder, helperName, "cat >/dev/null\n" + c.script);
        const ProgramFolder fake(folder.path());
        QElapsedTimer clock;
        clock.start();
        const PageRenderProcess::Rendered page = PageRenderProcess::render(pdf, 0, 2000, QDeadlineTimer(20000));
        EXPECT_EQ(page.outcome, c.outcome);
        EXPECT_TRUE(page.image.isNull());
        EXPECT_EQ(PageRenderProcess::readPicture("GIF89a", 2000, 64, QDeadlineTimer(20000)).outcome, c.outcome);
        // Covers both calls, each with a deadline of 20 seconds, so a flood has to be ended by its
        // size and not by the clock.
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

TEST(PageRenderProcess, ReadsAPictureFittedIntoTheSideWithItsFormatAndStoredSize) {
    QImage seeThrough(3000, 1000, QImage::Format_ARGB32);
    seeThrough.fill(Qt::transparent);
    QPainter(&seeThrough).fillRect(QRect(0, 0, 300, 100), Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(seeThrough));

    const PageRenderProcess::Picture read = PageRenderProcess::readPicture(png, 600, 64, QDeadlineTimer(60000));
    EXPECT_EQ(read.outcome, Outcome::drawn);
    EXPECT_EQ(read.format, QByteArray("png"));
    EXPECT_EQ(read.stored, QSize(3000, 1000));
    // 3000 × 1000 fitted into 600 is a fifth each way. The red corner of 300 × 100 becomes 60 ×
    // 20, so (10, 10) lies within it and (500, 150) in the transparent rest.
    EXPECT_EQ(read.image.size(), QSize(600, 200));
    EXPECT_TRUE(read.image.hasAlphaChannel());
    EXPECT_EQ(read.image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(read.image.pixelColor(500, 150).alpha(), 0);

    const PageRenderProcess::Picture small =
        PageRenderProcess::readPicture(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs="), 600,
                                       64, QDeadlineTimer(60000));
    EXPECT_EQ(small.outcome, Outcome::drawn);
    EXPECT_EQ(small.format, QByteArray("gif"));
    // A picture smaller than the side asked for keeps its size and is not enlarged.
    EXPECT_EQ(small.image.size(), QSize(1, 1));

    EXPECT_EQ(PageRenderProcess::readPicture("kein Bild", 600, 64, QDeadlineTimer(60000)).outcome, Outcome::failed);
}

// A 1-bit or grey PNG is decoded whole at 32 bits a pixel to be scaled, whatever its file
// stores: one too large for that was refused as unreadable, counted at the bits it stores. A
// colour PNG is scaled while it is read and needs no more than the drawing.
TEST(PageRenderProcess, APictureTooLargeDecodedIsRefusedForItsSizeWhateverItsFileStores) {
    constexpr int megabytes = 64;
    const struct {
        const char* name;
        QImage::Format format;
        QSize size;
        Outcome outcome;
    } cases[] = {
        {"1 bit, 95 MB decoded", QImage::Format_Mono, {5000, 5000}, Outcome::tooLarge},
        {"grey, 95 MB decoded", QImage::Format_Grayscale8, {5000, 5000}, Outcome::tooLarge},
        {"colour, scaled while read", QImage::Format_RGB32, {5000, 5000}, Outcome::drawn},
        {"1 bit, 34 MB decoded", QImage::Format_Mono, {3000, 3000}, Outcome::drawn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(c.size, c.format);
        picture.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, "png").write(picture));
        const PageRenderProcess::Picture read =
            PageRenderProcess::readPicture(png, 2000, megabytes, QDeadlineTimer(60000));
        EXPECT_EQ(read.outcome, c.outcome);
        // A refused picture comes back without an image, never with a partial one.
        EXPECT_EQ(read.image.isNull(), c.outcome != Outcome::drawn);
    }
}

// An SVG of 3 KB, groups using groups, decoded for two minutes and heard no Cancel.
TEST(PageRenderProcess, APictureThatDrawsWithoutEndIsEndedAtTheDeadlineOrWhenStopped) {
    const QByteArray svg = HostilePictures::nestedUses();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(PageRenderProcess::readPicture(svg, 2000, 1024, QDeadlineTimer(500)).outcome, Outcome::outOfTime);
    EXPECT_LT(clock.elapsed(), 500 + 1000);

    // Restarted for the same reason as with the pages: the stop condition measures from here.
    clock.restart();
    const PageRenderProcess::Picture stopped = PageRenderProcess::readPicture(
        svg, 2000, 1024, QDeadlineTimer(QDeadlineTimer::Forever), [&] { return clock.elapsed() > 300; });
    EXPECT_EQ(stopped.outcome, Outcome::stopped);
    EXPECT_LT(clock.elapsed(), 300 + 1000);
}
