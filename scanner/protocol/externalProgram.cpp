/*
 * Runs an external program as a read-only child process and returns its exit code and both output
 * streams, each cut at the first NUL byte. The waits for start and end are bounded. An optional
 * stop callback is polled while it runs, and the program is killed when it overruns or is stopped.
 * logLines logs captured output line by line under the program's name.
 */
#include "externalProgram.h"

#include "common/kivLog.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {
constexpr int kKillWaitMs = 3000;
constexpr qint64 kStopStepMs = 50;

QByteArray upToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}
} // namespace

kivExternal::runResult kivExternal::run(const QString &program, const QStringList &arguments, int startMs,
                                        int finishMs, const std::function<bool()> &stopped)
{
    runResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(startMs)) {
        KIV_LOG_ERROR("{} could not be started: {}", program, process.errorString());
        return result;
    }
    result.started = true;
    // Waited for in steps when it may be stopped.
    QElapsedTimer running;
    running.start();
    bool stoppedEarly = false;
    do {
        const qint64 left = finishMs - running.elapsed();
        // With a stop callback each wait lasts at most 50 ms, so the callback is asked about every
        // 50 ms. The clamp to 0 keeps an overrun from passing a negative time, which Qt treats as
        // no time limit.
        result.finished = process.waitForFinished(int(qMax<qint64>(0, stopped ? qMin<qint64>(left, kStopStepMs) : left)));
        stoppedEarly = !result.finished && stopped && stopped();
    } while (!result.finished && !stoppedEarly && process.state() != QProcess::NotRunning
             && running.elapsed() < finishMs);
    if (!result.finished) {
        if (stoppedEarly)
            KIV_LOG_WARN("{} stopped on request", program);
        else
            KIV_LOG_ERROR("{} did not end within {} ms, stopped", program, finishMs);
        process.kill();
        // Bounded, so the output read below is complete once the kill lands.
        process.waitForFinished(kKillWaitMs);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.output = upToNul(process.readAllStandardOutput());
    result.errors = upToNul(process.readAllStandardError());
    return result;
}

void kivExternal::logLines(const QString &program, const QByteArray &output)
{
    // Empty lines are kept, so output ending in a newline logs one last empty line.
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (const QString &line : lines)
        KIV_LOG_INFO("{}: {}", program, line);
}
