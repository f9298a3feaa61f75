#pragma once

#include <QByteArrayList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <optional>
#include <vector>

extern char** environ;

// A command run to its end as a process of its own, with what it cost alone: its CPU time and
// its peak resident memory, as the kernel counts them when it is waited for.
namespace ChildProcess {

struct Cost {
    double cpuMs = 0;
    double peakMB = 0;
    int exitCode = -1;  // -1: it did not start, or did not end by itself
    bool ok() const { return exitCode == 0; }
};

inline std::vector<char*> pointersTo(QByteArrayList& texts) {
    std::vector<char*> pointers;
    for (QByteArray& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Its output goes nowhere; `environment` replaces this process's, where given.
inline Cost run(const QString& program, const QStringList& arguments,
                const std::optional<QProcessEnvironment>& environment = std::nullopt) {
    QByteArrayList texts{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        texts.append(argument.toLocal8Bit());
    std::vector<char*> argv = pointersTo(texts);
    QByteArrayList variables;
    for (const QString& variable : environment ? environment->toStringList() : QStringList())
        variables.append(variable.toLocal8Bit());
    std::vector<char*> envp = pointersTo(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {cpu, double(usage.ru_maxrss) / 1024, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}
