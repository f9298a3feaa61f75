#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

// The instructions a command runs, as callgrind counts them: the machine's load blurs a time,
// not a count. The command runs with its home and data folders in `home`.
namespace CallgrindCount {

// 0 when valgrind is missing or the command failed: ended otherwise than with `exitCode`.
inline double instructions(const QString& program, const QStringList& arguments, const QString& home,
                           int exitCode = 0) {
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    const QTemporaryDir output;
    if (valgrind.isEmpty() || !output.isValid())
        return 0;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable), home);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    QProcess command;
    command.setProcessEnvironment(environment);
    command.start(valgrind, QStringList{QStringLiteral("--tool=callgrind"),
                                        QStringLiteral("--callgrind-out-file=") + output.filePath(QStringLiteral("out")),
                                        program} +
                                arguments);
    if (!command.waitForFinished(-1) || command.exitStatus() != QProcess::NormalExit || command.exitCode() != exitCode)
        return 0;
    static const QRegularExpression collected(QStringLiteral("Collected\\s*:\\s*(\\d+)"));
    const QRegularExpressionMatch match = collected.match(QString::fromUtf8(command.readAllStandardError()));
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

}
