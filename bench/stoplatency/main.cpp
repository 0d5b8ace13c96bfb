// kiv-stoplatency: stops the controller's status polling against the
// simulated device while it polls, at different moments of its 3 s cycle,
// and compares each stop with one state-request round trip measured in the
// same run; then checks that the stop/start cycles left memory flat.
//
//   kiv-stoplatency [--cycles 50] [--round-trips 20]
#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "protocol/protocolclient.h"
#include "protocol/threadGetScanStatus.h"
#include "peakRss.h"
#include "runStats.h"
#include "simdevice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <spdlog/spdlog.h>
#include <vector>

#include "kivmfpclinet.h"

namespace {

// The command code whose received count on the simulated device shows that the controller has sent
// a state request, i.e. that polling runs.
constexpr quint16 kGetState = 0x0006;
// Both the controller and the round-trip client use this loopback address, whose port is
// overridden below with the simulated device's.
const char *const kDeviceInfo = "net;Quelmar.M1.x;127.0.0.1";

// Runs a nested event loop for ms so the controller's timers, signals and socket events are still
// delivered while main waits; a plain sleep would stall them.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Checks done first, so an already-true condition returns at once; otherwise it rechecks after
// each slice of at least 5 ms of events until more than timeoutMs has passed.
bool runEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        runEventsFor(5);
    }
    return true;
}

// Takes values by copy so sorting leaves the caller's order alone; callers always pass at least
// one value.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // The index is p*(n-1) rounded: for 50 stops, p=0.9 gives 44.6, so index 44, the 45th
    // smallest; p=1.0 gives the largest.
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Median of state-request round trips on a client of its own, in ms.
double stateRoundTripMs(int count)
{
    QString usb;
    QString ip = QStringLiteral("127.0.0.1");
    // A client of its own, so these timed requests are not mixed with the controller's polling.
    KivMfpClinet client(usb, ip, kivDevicePort::portFor(ip), 0, 0);
    // The first client sets up the library's logging at the info level.
    spdlog::set_level(spdlog::level::warn);
    if (!client.ConnectDevice())
        return -1;
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The caller owns the state result; unique_ptr frees it each pass. The time is recorded
        // before the null check.
        std::unique_ptr<KivMfpGetDeviceStateResult> state(client.GetDeviceState(QStringLiteral("all"), true));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!state)
            return -1;
    }
    client.Disconect();
    // For 20 trips the index is 0.5*19+0.5 = 10, the 11th smallest, not the average of the two
    // middle ones.
    return percentile(times, 0.5);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"), QStringLiteral("Stop/start cycles."),
                                          QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption tripsOption(QStringLiteral("round-trips"), QStringLiteral("State requests timed."),
                                         QStringLiteral("n"), QStringLiteral("20"));
    parser.addOptions({cyclesOption, tripsOption});
    parser.process(app);
    // toInt gives 0 for a non-number, so such a value and any below 1 become 1; percentile then
    // always gets at least one value.
    const int cycles = std::max(1, parser.value(cyclesOption).toInt());
    const int trips = std::max(1, parser.value(tripsOption).toInt());

    // Only warnings: log lines would be measured too.
    spdlog::set_level(spdlog::level::warn);
    std::printf("machine before: %s\n", machineLoad().toUtf8().constData());
    kivsim::SimDevice device;
    if (!device.start()) {
        std::fprintf(stderr, "the simulated device did not start\n");
        return 1;
    }
    // Every later loopback connection, from either client, reaches the simulated device.
    kivDevicePort::setLoopbackOverride(device.port());
    // A path that cannot exist, so nothing wekCommon reads from the configuration comes from a
    // file on this machine.
    wekCommon::setCfgFilePath(QStringLiteral("/nonexistent/kivScanConfig.ini"));
    wekCommon::setDeviceTestMode(QStringLiteral("no"));
    wekCommon::setDeviceInfo(QString::fromLatin1(kDeviceInfo));

    // Measured before the controller exists, so its requests do not compete with polling.
    const double roundTrip = stateRoundTripMs(trips);
    if (roundTrip < 0) {
        std::fprintf(stderr, "state requests failed\n");
        return 1;
    }

    // Constructing it must start polling, since the wait below expects a new state request without
    // any call to startQueryTh.
    protocolClient controller(QString::fromLatin1(kDeviceInfo), nullptr);
    // Each state result is deleted here; keeping them would show as growth in the memory check.
    QObject::connect(&controller, &protocolClient::sendScanStatus,
                     [](KivMfpGetDeviceStateResult *kiv, bool) { delete kiv; });
    int seen = device.receivedCount(kGetState);
    // The count is taken before waiting, so only a request sent after it counts; 10 s without one
    // ends the run.
    if (!runEventsUntil([&] { return device.receivedCount(kGetState) > seen; }, 10000)) {
        std::fprintf(stderr, "polling did not start\n");
        return 1;
    }
    // Lets start-up settle before the memory baseline, so its allocations are not read as growth;
    // the same 500 ms precedes the final reading.
    runEventsFor(500);
    const double startMiB = residentMiB();

    std::vector<double> stops;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // Cycle 0 uses the polling started by construction; later cycles restart it and wait for a
        // request, so every stop meets running polling.
        if (cycle > 0) {
            seen = device.receivedCount(kGetState);
            controller.startQueryTh();
            if (!runEventsUntil([&] { return device.receivedCount(kGetState) > seen; }, 10000)) {
                std::fprintf(stderr, "polling did not start again\n");
                return 1;
            }
        }
        // Stop at a different moment of the poll cycle each time.
        runEventsFor((cycle * 613) % threadGetScanStatus::kNetPauseMs);
        // For a 3000 ms pause the waits are 0, 613, 1226, 1839, 2452, then 65 at cycle 5,
        // spreading the stops over the cycle.
        QElapsedTimer timer;
        timer.start();
        controller.exitWithStopThQuery();
        // The stop latency is how long exitWithStopThQuery blocks; nanoseconds keep
        // sub-millisecond stops visible.
        stops.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The simulated device keeps what it received; keep its memory flat.
        device.clearLog();
    }
    runEventsFor(500);
    const double endMiB = residentMiB();

    std::printf("machine after:  %s\n", machineLoad().toUtf8().constData());
    // The worst stop, not the median, is checked against one round trip plus 400 ms, so a single
    // slow stop misses the target.
    const double target = roundTrip + 400.0;
    const double worst = percentile(stops, 1.0);
    std::printf("state request round trip (median of %d): %.2f ms\n", trips, roundTrip);
    std::printf("stop latency over %d stops: median %.1f ms, p90 %.1f ms, max %.1f ms\n", cycles,
                percentile(stops, 0.5), percentile(stops, 0.9), worst);
    std::printf("target: round trip + 400 ms = %.1f ms -> %s\n", target, worst <= target ? "met" : "MISSED");
    std::printf("resident memory: %.2f MiB after start, %.2f MiB after %d stop/start cycles (%+.2f MiB) -> %s\n",
                startMiB, endMiB, cycles, endMiB - startMiB, endMiB - startMiB <= 2.0 ? "flat" : "GREW");
    return 0;
}
