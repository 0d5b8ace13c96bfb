#ifndef CHILDRUN_H
#define CHILDRUN_H

// Runs a program as a child process and measures it from outside: wall time
// and the child's own peak resident memory.

#include <QString>
#include <QStringList>

struct ChildRun
{
    bool ok = false;      // started and exited with 0
    double seconds = 0;
    double peakMb = 0;    // maximum resident set size of the child
};

ChildRun runChild(const QString &program, const QStringList &args);

// Best time and highest peak of `repeat` runs; `prepare` runs before each.
template <typename Prepare>
ChildRun bestOf(int repeat, const QString &program, const QStringList &args, Prepare prepare)
{
    ChildRun best;
    for (int i = 0; i < repeat; ++i) {
        prepare();
        const ChildRun run = runChild(program, args);
        if (!run.ok)
            return run;
        if (i == 0 || run.seconds < best.seconds)
            best.seconds = run.seconds;
        best.peakMb = run.peakMb > best.peakMb ? run.peakMb : best.peakMb;
        best.ok = true;
    }
    return best;
}

#endif // CHILDRUN_H
