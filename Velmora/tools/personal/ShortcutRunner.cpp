/*
 * Finds a requested name among the executables in one folder and runs the match without arguments
 * or standard streams. start() gets the path from executable() and reports only whether the
 * program started; the process object then deletes itself when the program finishes.
 */
#include "tools/personal/ShortcutRunner.h"

#include "platform/store/DataFolder.h"
#include "platform/text/TextFold.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <qcoro/qcoroprocess.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The leading dot covers "." and ".." as well as hidden files.
bool couldLeaveFolder(const QString& name) {
    if (name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\'))
        return true;
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

}

ShortcutRunner::ShortcutRunner(QString folder, std::chrono::milliseconds timeout, QObject* owner)
    : m_folder(std::move(folder)), m_timeout(timeout), m_owner(owner ? owner : QCoreApplication::instance()) {}

QString ShortcutRunner::defaultFolder() {
    return QDir(DataFolder::path()).filePath(u"shortcuts"_s);
}

std::optional<QString> ShortcutRunner::executable(const QString& name) const {
    if (name.isEmpty() || couldLeaveFolder(name))
        return std::nullopt;
    // Symbolic links are skipped because they could lead out of the folder. Sorting by name
    // settles ties: for "backup", "backup.py" wins over "backup.sh".
    const QFileInfoList listed =
        QDir(m_folder).entryInfoList(QDir::Files | QDir::Executable | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : listed)
        if (TextFold::equalFolded(entry.fileName(), name) || TextFold::equalFolded(entry.completeBaseName(), name))
            return entry.absoluteFilePath();
    return std::nullopt;
}

QCoro::Task<ShortcutRunner::Outcome> ShortcutRunner::start(QString name) const {
    const std::optional<QString> program = executable(name);
    if (!program)
        co_return Outcome::notFound;
    // Owned, so a program still running when the owner (the app) goes is stopped with it.
    auto* process = new QProcess(m_owner);
    process->setProgram(*program);
    process->setArguments({});
    process->setWorkingDirectory(m_folder);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // With the process as context, the timer's call is dropped once the process is deleted, so the
    // pointer cannot dangle. A kill ends in finished, which frees the object.
    QTimer::singleShot(m_timeout, process, [process] { process->kill(); });
    auto starting = qCoro(process).start(QIODevice::ReadOnly, std::chrono::seconds(10));
    if (!co_await starting || process->state() != QProcess::Running) {
        // A program that never started emits no finished signal, so the object has to be released
        // here.
        process->deleteLater();
        co_return Outcome::failed;
    }
    co_return Outcome::started;
}
