#ifndef EXTERNALPROGRAM_H
#define EXTERNALPROGRAM_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Runs a platform program (found on the search path) as a child process
// with each argument passed apart, no shell, and bounded waits for its start
// and its end; a program still running at the end is killed.
namespace kivExternal {

struct runResult
{
    bool started = false;  // the program could be started at all
    bool finished = false; // it ended by itself within the time
    int exitCode = -1;
    QByteArray output; // standard output up to the first NUL byte
    QByteArray errors; // standard error up to the first NUL byte
};

// `stopped`, when given, is asked while the program runs: true kills it,
// and the result is one that did not finish.
runResult run(const QString &program, const QStringList &arguments, int startMs, int finishMs,
              const std::function<bool()> &stopped = {});

// Writes each line of a program's output to the log.
void logLines(const QString &program, const QByteArray &output);

} // namespace kivExternal

#endif // EXTERNALPROGRAM_H
