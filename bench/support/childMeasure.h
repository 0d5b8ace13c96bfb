#ifndef CHILDMEASURE_H
#define CHILDMEASURE_H

// Runs a program as a child process (QProcess, an argument list) and measures
// it from outside: wall time and the child's own peak resident memory.

#include <QString>
#include <QStringList>

struct ChildRun
{
    bool ok = false;     // started and exited with 0
    double seconds = 0;
    double peakMiB = 0;  // the child's VmHWM, read every 2 ms while it runs
};

// The child's output is dropped; it runs in workDir when given.
ChildRun runMeasuredChild(const QString &program, const QStringList &args, const QString &workDir = QString(),
                          int timeoutMs = 30 * 60 * 1000);

#endif // CHILDMEASURE_H
