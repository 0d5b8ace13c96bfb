// kiv-closebench: how long KivScanner takes to end after a close that comes
// while 300 peers keep its push host full (SIGTERM, its close button) and
// while it packs a scan of 16 pages as OFD (SIGTERM, SIGINT at moments into
// the job); each run's exit code and what it left are reported too.
//
//   kiv-closebench [--flood-runs 10] [--ofd-runs 2]
#include "../../tests/documents/docTestUtil.h"
#include "fileLimit.h"
#include "ofdJobProgram.h"
#include "pushFlood.h"
#include "runStats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// A close's end: the process ended by itself within this long, or it hangs.
constexpr int kHangMs = 60000;

// The result of one close: whether the process ended within kHangMs, how long it took from the
// close, its exit code and a text of what it left behind.
struct Ending
{
    bool ended = false;
    qint64 ms = -1;
    int code = -1; // -1: crashed
    QString left;  // what a close should not leave
};

void printEnding(const char *what, int run, const Ending &e)
{
    // One line per run, flushed so progress shows while a run can take up to a minute.
    std::printf("  %s run %d: %s in %lld ms, exit %d%s%s\n", what, run, e.ended ? "ended" : "HUNG",
                static_cast<long long>(e.ms), e.code, e.left.isEmpty() ? "" : ", left: ", qPrintable(e.left));
    std::fflush(stdout);
}

void summary(const char *what, const QVector<double> &ms, int clean, int runs)
{
    // clean counts the runs that ended, exited 0 and left nothing. The spread covers only ended
    // runs, because hung runs never reach ms.
    std::printf("%s: %d of %d runs ended with status 0 leaving nothing; close to end %s ms; %s\n", what, clean, runs,
                qPrintable(spreadText(spreadOf(ms), "%.0f")), qPrintable(machineLoad()));
    std::fflush(stdout);
}

Ending floodRun(bool byButton)
{
    Ending e;
    PushProgram run;
    kivsim::SimPushHolders flood;
    // A non-empty text means the program never got ready under the flood. That text, cut to 200
    // characters, becomes the ending, with ended still false.
    const QString notReady = pushFlood::startFlooded(run, flood, byButton);
    if (!notReady.isEmpty()) {
        e.left = notReady.left(200);
        return e;
    }
    QElapsedTimer clock;
    // The button close first waits for the close line in the output, while SIGTERM is sent at
    // once. Either way, the clock starts only after the close is issued.
    if (byButton) {
        run.running([&] { return run.out.contains(pushFlood::closeLine()); }, kHangMs);
    } else {
        ::kill(pid_t(run.program->processId()), SIGTERM);
    }
    clock.start();
    e.ended = run.running([&] { return run.program->state() == QProcess::NotRunning; }, kHangMs);
    e.ms = clock.elapsed();
    // The flood stops only after the end is measured, so the peers keep the host full for the
    // whole close.
    flood.stop();
    e.code = run.program->exitStatus() == QProcess::NormalExit ? run.program->exitCode() : -1;
    e.left = pushFlood::partFiles(run.outDir).join(QLatin1Char(' '));
    // The list of names is replaced by a count, so three left-over files read "3 part files".
    if (!e.left.isEmpty())
        e.left = QStringLiteral("%1 part files").arg(pushFlood::partFiles(run.outDir).size());
    return e;
}

// Waits for the OFD job to start, sleeps afterStartMs, then sends the signal and times how long
// the process takes to end. package reports whether an .ofd file exists afterwards.
Ending ofdRun(int signal, int afterStartMs, QString *package)
{
    Ending e;
    ShippedProgram program(QStringLiteral("closebench"), ProgramSandbox::Placement::Private);
    const std::unique_ptr<QProcess> process = ofdJob::start(program);
    QByteArray out;
    if (!process || !ofdJob::waitForJob(*process, out)) {
        e.left = QStringLiteral("the job never started");
        return e;
    }
    QThread::msleep(static_cast<unsigned long>(afterStartMs));
    // The output size at the signal marks where the lines printed after it begin.
    const qint64 signalledAt = out.size();
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process->processId()), signal);
    e.ended = process->waitForFinished(kHangMs);
    e.ms = clock.elapsed();
    out += process->readAllStandardOutput() + process->readAllStandardError();
    // A hung process is killed so the next run starts without it. Its CrashExit then gives code
    // -1.
    if (!e.ended) {
        process->kill();
        process->waitForFinished(5000);
    }
    e.code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    const QString desktop = program.home() + QStringLiteral("/Desktop");
    QStringList left = ofdJob::leftovers(desktop);
    const QStringList packages = ofdJob::filesLike(desktop, {QStringLiteral("*.ofd")});
    *package = packages.isEmpty() ? QStringLiteral("absent") : QStringLiteral("whole");
    // A job that had ended first may have opened its box just before the
    // signal (answered just after); a stopped one shows nothing.
    if (out.mid(signalledAt).contains("auto-answer:"))
        *package += packages.isEmpty() ? QStringLiteral(", A BOX AFTER THE SIGNAL") : QStringLiteral(", its box");
    // Each package must list as a zip; one that does not is added to what was left.
    for (const QString &p : packages) {
        if (!listZip(p).ok)
            left << QStringLiteral("a broken package");
    }
    e.left = left.join(QStringLiteral(", "));
    return e;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption floodOpt(QStringLiteral("flood-runs"), QStringLiteral("Runs of each flood close."),
                                      QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption ofdOpt(QStringLiteral("ofd-runs"), QStringLiteral("Runs of each OFD close moment."),
                                    QStringLiteral("n"), QStringLiteral("2"));
    parser.addOptions({floodOpt, ofdOpt});
    parser.process(app);
    // Run counts are bounded to 0..100, and 0 skips that part.
    const int floodRuns = qBound(0, parser.value(floodOpt).toInt(), 100);
    const int ofdRuns = qBound(0, parser.value(ofdOpt).toInt(), 100);

    // Each peer connection needs a file descriptor, so the limit must reach kPeers plus 300 spare
    // descriptors.
    if (floodRuns > 0 && raiseOwnFileLimit(4096) < rlim_t(pushFlood::kPeers + 300)) {
        std::fprintf(stderr, "this process may not open %d connections\n", pushFlood::kPeers);
        return 1;
    }
    // SIGTERM closes run first, then close-button closes, and each mode gets its own summary.
    for (const bool byButton : {false, true}) {
        if (floodRuns == 0)
            break;
        const char *what = byButton ? "flood, close button" : "flood, SIGTERM";
        QVector<double> ms;
        int clean = 0;
        for (int i = 1; i <= floodRuns; ++i) {
            const Ending e = floodRun(byButton);
            printEnding(what, i, e);
            if (e.ended)
                ms << double(e.ms);
            // The bool adds as 0 or 1.
            clean += e.ended && e.code == 0 && e.left.isEmpty();
        }
        summary(what, ms, clean, floodRuns);
    }
    const struct
    {
        int signal;
        int afterStartMs;
    } moments[] = {{SIGTERM, 0}, {SIGINT, 300}, {SIGTERM, 800}, {SIGINT, 1500}, {SIGTERM, 2500}};
    QVector<double> ms;
    int clean = 0;
    int runs = 0;
    for (const auto &m : moments) {
        for (int i = 1; i <= ofdRuns; ++i) {
            QString package;
            const Ending e = ofdRun(m.signal, m.afterStartMs, &package);
            const QString what = QStringLiteral("OFD, %1 %2 ms into the job (package %3)")
                                     .arg(QLatin1String(sigabbrev_np(m.signal)))
                                     .arg(m.afterStartMs)
                                     .arg(package);
            printEnding(qPrintable(what), i, e);
            ++runs;
            if (e.ended)
                ms << double(e.ms);
            clean += e.ended && e.code == 0 && e.left.isEmpty();
        }
    }
    // All OFD moments share one summary, which is skipped when ofdRuns is 0. The exit status is 0
    // whatever the results.
    if (runs > 0)
        summary("OFD", ms, clean, runs);
    return 0;
}
