#ifndef CHILDPEAK_H
#define CHILDPEAK_H

// A memory bound checked from outside: one case of this test program runs in
// a child process of its own, and the parent reads the child's peak resident
// memory (VmHWM) while it runs and as the child reports it when it ends. The
// child case does its work only when started so (childpeak::isChild()); run
// on its own it skips.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace childpeak {

inline const char *kArgsVariable = "KIV_TEST_CHILD_ARGS";

// The peak resident memory in MiB of a process (0: this one), or -1.
inline double peakMiB(qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return peak.hasMatch() ? peak.captured(1).toDouble() / 1024 : -1;
}

// Holds this process's address space to what it takes now plus `extraBytes`
// (or, with `field` "VmPeak", to the most it has taken so far plus them), so
// that a larger allocation fails; false where the limit cannot be set.
inline bool limitAddressSpace(qint64 extraBytes, const char *field = "VmSize")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QRegularExpressionMatch size = QRegularExpression(QLatin1String(field) + QStringLiteral(":\\s*(\\d+) kB"))
                                             .match(QString::fromLatin1(status.readAll()));
    rlimit limit{};
    if (!size.hasMatch() || getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = rlim_t(size.captured(1).toLongLong() * 1024 + extraBytes);
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

inline bool isChild()
{
    return qEnvironmentVariableIsSet(kArgsVariable);
}

// What the parent handed the child case.
inline QStringList args()
{
    return qEnvironmentVariable(kArgsVariable).split(QChar(0x1f));
}

// The child's last words: a line the parent reads, then its own peak.
inline void report(const QString &line)
{
    std::printf("CHILD %s\n", qPrintable(line));
    std::fflush(stdout);
}

inline void reportPeak()
{
    std::printf("CHILD_PEAK_MIB %.1f\n", peakMiB());
    std::fflush(stdout);
}

// The peak of one step of the child's work (since it began or since the
// step before), then the kernel's peak reset, so that the next step's peak
// is its own. The parent still sees the highest of all.
inline void reportStepPeak(const QString &step)
{
    std::printf("CHILD_STEP_MIB %s %.1f\n", qPrintable(step), peakMiB());
    std::fflush(stdout);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Waits up to `timeoutMs` for a started process to end, reading its peak
// resident memory meanwhile: the highest read, in MiB.
inline double followPeak(QProcess &process, int timeoutMs)
{
    double peak = 0;
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        peak = std::max(peak, peakMiB(process.processId()));
        process.waitForFinished(5);
    }
    return peak;
}

struct Run
{
    bool finished = false; // ended within the time, by itself
    int exitCode = -1;
    double peakMiB = 0;    // the highest of what was read and what it reported
    double seconds = 0;
    QStringList lines;     // its "CHILD" lines
    QMap<QString, double> stepMiB; // the peaks of the steps it reported
};

// Runs `testCase` (a gtest filter) of this program with `childArgs`.
inline Run run(const QString &testCase, const QStringList &childArgs, int timeoutMs)
{
    Run result;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kArgsVariable), childArgs.join(QChar(0x1f)));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // KIV_TEST_CHILD_LOG names a file that keeps the child's log, for a
    // developer looking into a failure.
    const QString log = qEnvironmentVariable("KIV_TEST_CHILD_LOG");
    if (log.isEmpty())
        child.setStandardErrorFile(QProcess::nullDevice());
    else
        child.setStandardErrorFile(log, QIODevice::Append);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testCase});
    if (!child.waitForStarted(10000))
        return result;
    result.peakMiB = followPeak(child, timeoutMs);
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
        return result;
    }
    result.seconds = clock.elapsed() / 1000.0;
    result.finished = child.exitStatus() == QProcess::NormalExit;
    result.exitCode = child.exitCode();
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("CHILD_PEAK_MIB "))) {
            result.peakMiB = std::max(result.peakMiB, line.mid(15).toDouble());
        } else if (line.startsWith(QLatin1String("CHILD_STEP_MIB "))) {
            const QString step = line.mid(15).section(QLatin1Char(' '), 0, -2);
            const double mib = line.section(QLatin1Char(' '), -1).toDouble();
            result.stepMiB.insert(step, mib);
            result.peakMiB = std::max(result.peakMiB, mib);
        } else if (line.startsWith(QLatin1String("CHILD "))) {
            result.lines << line.mid(6);
        }
    }
    return result;
}

} // namespace childpeak

#endif // CHILDPEAK_H
