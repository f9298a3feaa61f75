#include "platform/richtext/Word97Text.h"

#include "platform/store/DataFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

namespace {
// In the private temporary folder: the shared /tmp shows who opened which document.
std::optional<QString> temporaryCopy(QTemporaryFile& file, const QByteArray& document) {
    file.setFileTemplate(DataFolder::temporaryPath() + QStringLiteral("/velmora-doc-XXXXXX.doc"));
    if (!file.open() || file.write(document) != document.size() || !file.flush())
        return std::nullopt;
    return file.fileName();
}

// Collects standard output until the process ends; gives up past the deadline or the cap.
std::optional<QByteArray> collectOutput(QProcess& process, const Word97Text::Limits& limits) {
    QByteArray output;
    const QDeadlineTimer deadline(limits.timeout);
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += process.readAllStandardOutput();
        if (output.size() > limits.maxOutputBytes || deadline.hasExpired()) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
    }
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return output;
}
}

namespace Word97Text {

std::optional<QString> plainText(const QByteArray& document, const Limits& limits) {
    QTemporaryFile file;
    const std::optional<QString> path = temporaryCopy(file, document);
    if (!path)
        return std::nullopt;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    // antiword gives up on UTF-8 output unless it can set a UTF-8 locale; the user's LANG may
    // name one that is not installed, C.UTF-8 always is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("antiword"),
                  {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-m"), QStringLiteral("UTF-8.txt"),
                   QStringLiteral("--"), *path});
    if (!process.waitForStarted())
        return std::nullopt;
    const std::optional<QByteArray> output = collectOutput(process, limits);
    if (!output)
        return std::nullopt;
    return QString::fromUtf8(*output);
}

}
