/*
 * Runs a program as a child with its output discarded. It reports whether the child exited with
 * status 0, its wall time and its peak resident memory. The arguments are encoded as file-name
 * bytes and kept alive in storage while argv points into them.
 */
#include "childRun.h"

#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

ChildRun runChild(const QString &program, const QStringList &args)
{
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &arg : args)
        storage.push_back(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    ChildRun result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    // If fork fails, result is returned untouched.
    if (pid < 0)
        return result;
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Exits with 127 if exec fails, so the run counts as failed.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    const auto end = std::chrono::steady_clock::now();
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.seconds = std::chrono::duration<double>(end - start).count();
    // ru_maxrss from wait4 covers only the child that was waited for.
    result.peakMb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    return result;
}
