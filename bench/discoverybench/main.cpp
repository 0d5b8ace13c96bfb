// kiv-discoverybench: the start-up search's discovery exchange against the
// simulated device (a separate process), once with a single reply and once
// with a flood of distinct replies. Each scenario runs in a child process of
// its own, so the peak memory is that of the searching side alone and the
// discovery target (read once per process) can differ.
//
//   kiv-discoverybench [--flood 10000] [--repeat 3]
//
// Prints: first reply -> end step (target: pause + 50 ms); the longest gap of
// a 10 ms UI-thread timer during the flooded search against an idle loop of
// the same length in the same process (target: + 50 ms); flooded against
// quiet peak RSS (target: + 5 MiB). The two scenarios are interleaved run by
// run; every figure is the median of the runs with the smallest and largest.
#include "searchDevice/deviceDiscovery.h"

#include "benchChild.h"
#include "peakRss.h"
#include "runStats.h"
#include "tickWatch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <spdlog/spdlog.h>

namespace {

struct Measure
{
    qint64 replyToEndMs = -1;
    qint64 idleGapMs = -1;
    qint64 searchGapMs = -1;
    int records = 0;
    double peakMiB = -1;
};

// One search against the responder at port; runs in the child.
Measure measureSearch()
{
    Measure m;
    TickWatch ticks;
    QVector<QString> found, net;
    deviceDiscovery discovery(discoveryOwner::StartupSearch, nullptr);
    discovery.setProbeTexts({QStringLiteral("KIVSCAN_QUERY")});
    discovery.setKnownNames(QStringLiteral("Quelmar%"));
    discovery.setShowAll([] { return false; });
    discovery.setLists(&found, &net);
    QElapsedTimer sinceFirstReply;
    bool ended = false;
    QObject::connect(&discovery, &deviceDiscovery::readingStarted, [&] {
        if (!sinceFirstReply.isValid())
            sinceFirstReply.start();
    });
    discovery.setEndStep([&] {
        m.replyToEndMs = sinceFirstReply.isValid() ? sinceFirstReply.elapsed() : -1;
        ended = true;
    });

    QElapsedTimer searchClock;
    searchClock.start();
    ticks.start();
    discovery.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ended || searchClock.elapsed() > 20000)
            loop.quit();
    });
    poll.start(TickWatch::kTickMs);
    loop.exec();
    m.searchGapMs = ticks.stop();
    const qint64 searchMs = searchClock.elapsed();
    m.records = found.size();

    // An idle loop as long as the search, in the same process.
    ticks.start();
    QTimer::singleShot(int(searchMs), &loop, &QEventLoop::quit);
    loop.exec();
    m.idleGapMs = ticks.stop();
    m.peakMiB = peakRssMiB();
    return m;
}

// Runs one scenario in a child of this program; false when it failed.
bool runScenario(int flood, Measure *m)
{
    const QList<QByteArray> fields = runDiscoveryChild(flood, {"--child"}, 5);
    if (fields.isEmpty())
        return false;
    m->replyToEndMs = fields[0].toLongLong();
    m->idleGapMs = fields[1].toLongLong();
    m->searchGapMs = fields[2].toLongLong();
    m->records = fields[3].toInt();
    m->peakMiB = fields[4].toDouble();
    return m->replyToEndMs >= 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption floodOpt("flood", "Distinct replies of the flood.", "n", "10000");
    const QCommandLineOption repeatOpt("repeat", "Interleaved runs of each scenario; the median counts.", "n", "3");
    const QCommandLineOption childOpt("child", "Internal: run one search and print its figures.");
    parser.addOptions({floodOpt, repeatOpt, childOpt});
    parser.process(app);

    if (parser.isSet(childOpt)) {
        // The search's own log lines would be measured too.
        spdlog::set_level(spdlog::level::warn);
        const Measure m = measureSearch();
        std::printf("%lld %lld %lld %d %.2f\n", static_cast<long long>(m.replyToEndMs),
                    static_cast<long long>(m.idleGapMs), static_cast<long long>(m.searchGapMs), m.records, m.peakMiB);
        return 0;
    }

    const int flood = qBound(1, parser.value(floodOpt).toInt(), 1000000);
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);
    // Every figure of every run, per scenario.
    struct Runs
    {
        QVector<double> replyToEndMs, idleGapMs, searchGapMs, records, peakMiB;
        bool add(const Measure &m)
        {
            replyToEndMs << double(m.replyToEndMs);
            idleGapMs << double(m.idleGapMs);
            searchGapMs << double(m.searchGapMs);
            records << double(m.records);
            peakMiB << m.peakMiB;
            return true;
        }
    } quiet, flooded;
    const auto run = [](int replies, Runs &runs) {
        Measure m;
        if (!runScenario(replies, &m)) {
            std::fprintf(stderr, "a scenario failed\n");
            return false;
        }
        return runs.add(m);
    };
    std::printf("runs:                       %d interleaved of each, median (min, max)\n", repeats);
    std::printf("machine before:             %s\n", qPrintable(machineLoad()));
    if (!runInterleaved(repeats, {[&] { return run(0, quiet); }, [&] { return run(flood, flooded); }}))
        return 1;
    std::printf("machine after:              %s\n", qPrintable(machineLoad()));
    const int pauseMs = deviceDiscovery::profileOf(discoveryOwner::StartupSearch).pauseMs;
    const auto ms = [](const QVector<double> &v) { return spreadText(spreadOf(v), "%.0f"); };
    const double slowest = std::max(spreadOf(quiet.replyToEndMs).median, spreadOf(flooded.replyToEndMs).median);
    std::printf("first reply -> end step:    quiet %s ms; flooded %s ms (target <= %d ms): %s\n",
                qPrintable(ms(quiet.replyToEndMs)), qPrintable(ms(flooded.replyToEndMs)), pauseMs + 50,
                verdict(slowest <= pauseMs + 50));
    const double gap = spreadOf(flooded.searchGapMs).median, idle = spreadOf(flooded.idleGapMs).median;
    std::printf("longest 10 ms timer gap:    %s ms in a %d-reply flood; idle %s ms (target: idle + 50 ms): %s\n",
                qPrintable(ms(flooded.searchGapMs)), flood, qPrintable(ms(flooded.idleGapMs)), verdict(gap <= idle + 50));
    std::printf("records from the flood:     %s (bound %d)\n", qPrintable(ms(flooded.records)),
                deviceDiscovery::kMaxRecordsPerSearch);
    const double peakFlooded = spreadOf(flooded.peakMiB).median, peakQuiet = spreadOf(quiet.peakMiB).median;
    std::printf("peak RSS:                   flooded %s MiB; quiet %s MiB (target: quiet + 5 MiB): %s\n",
                qPrintable(spreadText(spreadOf(flooded.peakMiB))), qPrintable(spreadText(spreadOf(quiet.peakMiB))),
                verdict(peakFlooded <= peakQuiet + 5));
    return 0;
}
