#include "childMeasure.h"

#include "peakRss.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>

ChildRun runMeasuredChild(const QString &program, const QStringList &args, const QString &workDir, int timeoutMs)
{
    ChildRun run;
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    if (!workDir.isEmpty())
        child.setWorkingDirectory(workDir);
    QElapsedTimer timer;
    timer.start();
    child.start(program, args);
    // Started means the program replaced the forked copy of this process, so
    // the peak read from now on is the program's own.
    if (!child.waitForStarted(10000))
        return run;
    const qint64 pid = child.processId();
    while (child.state() != QProcess::NotRunning) {
        run.peakMiB = std::max(run.peakMiB, peakRssMiB(pid));
        if (timer.elapsed() > timeoutMs) {
            child.kill();
            child.waitForFinished(5000);
            return run;
        }
        child.waitForFinished(2);
    }
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return run;
}
