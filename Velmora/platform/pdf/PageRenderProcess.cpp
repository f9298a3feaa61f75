#include "platform/pdf/PageRenderProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace {
const QString programName = QStringLiteral("velmora-render-page");

// How often a drawing process is asked whether it has finished, and the caller whether to stop.
constexpr int pollMs = 20;

PageRenderProcess::Rendered ended(QProcess& process, PageRenderProcess::Outcome outcome) {
    process.kill();
    process.waitForFinished(-1);
    return {QImage(), outcome};
}
}

namespace PageRenderProcess {

QString program() {
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    const QStringList candidates{folder + programName, folder + QStringLiteral(VELMORA_RENDER_PAGE_INSTALLED),
                                 QStringLiteral(VELMORA_RENDER_PAGE_BUILT)};
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return programName;
}

Rendered render(const QByteArray& pdf, int index, int longerSide, const QDeadlineTimer& deadline,
                const std::function<bool()>& stop) {
    QProcess process;
    // Poppler's complaints about broken files are no news for the user.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program(), {QString::number(index), QString::number(longerSide)});
    if (!process.waitForStarted(-1))
        return {QImage(), Outcome::failed};
    process.write(pdf);
    process.closeWriteChannel();
    while (!process.waitForFinished(pollMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (stop && stop())
            return ended(process, Outcome::stopped);
        if (deadline.hasExpired())
            return ended(process, Outcome::outOfTime);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {QImage(), Outcome::failed};
    const QImage image = QImage::fromData(process.readAllStandardOutput(), "PGM");
    return {image, image.isNull() ? Outcome::failed : Outcome::drawn};
}

}
