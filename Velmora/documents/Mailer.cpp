/*
 * Hands a generated file to the desktop's mail program through a helper process. The coroutine
 * writes the file, looks up the helper, starts it and waits for its exit, suspending instead of
 * blocking at both waits. Every failure comes back as a translated sentence with the reason
 * appended; an empty optional means success.
 */
#include "documents/Mailer.h"

#include "documents/Exporter.h"
#include "engine/Lang.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <qcoro/qcoroprocess.h>

using namespace Qt::Literals::StringLiterals;

namespace Mailer {

namespace {
const QString helper = u"xdg-email"_s;
// xdg-email returns once the mail program has the message; a program that keeps it
// waiting longer is left running.
constexpr int answerTime = 15000;

QString failure(const QString& reason) {
    return Lang::t(u"Das Mail-Programm ließ sich nicht öffnen: "_s, u"The mail program could not be opened: "_s,
                   u"E-postprogrammet kunde inte öppnas: "_s) +
           reason;
}

QString exitReason(QProcess& process) {
    // Error output is added only when there is some: "xdg-email exit code 3 (no client)",
    // otherwise just the part before the bracket.
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    const QString code = helper + u" exit code "_s + QString::number(process.exitCode());
    return said.isEmpty() ? code : code + u" ("_s + said + u")"_s;
}
}

bool isAvailable() {
    return !QStandardPaths::findExecutable(helper).isEmpty();
}

QString subject(const QString& fileName) {
    // "report.2024.pdf" gives "report.2024"; a name whose only dot comes first gives an empty
    // subject.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QCoro::Task<std::optional<QString>> compose(GeneratedFile file) {
    const QString path = Exporter::tempPath(file);
    if (path.isEmpty())
        co_return failure(Lang::t(u"„"_s + file.name + u"“ ließ sich nicht schreiben."_s,
                                  u"“"_s + file.name + u"” could not be written."_s,
                                  u"”"_s + file.name + u"” kunde inte skrivas."_s));
    const QString program = QStandardPaths::findExecutable(helper);
    if (program.isEmpty())
        co_return failure(helper + u" not found"_s);
    // On the heap without a parent, since it may outlive this coroutine: destroying a QProcess
    // kills a program still running. Each way out below must therefore arrange its deletion.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({u"--utf8"_s, u"--subject"_s, subject(file.name), u"--attach"_s, path});
    process->setStandardInputFile(QProcess::nullDevice());
    auto waiting = qCoro(*process);
    auto starting = waiting.start();
    const bool started = co_await starting;
    if (!started) {
        const QString reason = process->errorString();
        process->deleteLater();
        co_return failure(reason);
    }
    auto finishing = waiting.waitForFinished(answerTime);
    const bool finished = co_await finishing;
    if (!finished) {
        // Running out of time counts as success; the process then deletes itself when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return std::nullopt;
    }
    // Deletion waits for the event loop, so the exit status and error output can still be read
    // below.
    process->deleteLater();
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        co_return failure(exitReason(*process));
    co_return std::nullopt;
}

}
