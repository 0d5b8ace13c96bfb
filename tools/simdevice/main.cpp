// kiv-simdevice: the simulated device as a program. Prints "PORT <n>" first,
// then one line per received frame, until interrupted or its lifetime ends.
#include "simcli.h"
#include "simdevice.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

// Written only by onSignal and read by the poll timer. A handler may only set a sig_atomic_t flag
// like this, so it does no Qt work or I/O itself.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const kivsim::SimCliOptions options = kivsim::SimCli::parse(app.arguments());
    // The help text also arrives in error, so --help prints to standard error and exits with 2,
    // the same as a bad argument.
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", options.error.toUtf8().constData());
        return 2;
    }

    // Notes go to standard error so that "PORT <n>" stays the first line on standard output.
    for (const QString &note : options.notes)
        std::fprintf(stderr, "%s\n", note.toUtf8().constData());

    kivsim::SimDevice device;
    device.setScanScript(options.script);
    device.setReplyEncoding(options.replyEncoding);
    for (const kivsim::SimFaultRule &rule : options.faults)
        device.addFault(rule);
    for (auto it = options.replyFields.constBegin(); it != options.replyFields.constEnd(); ++it)
        device.setReplyFields(it.key(), it.value());
    // With quiet, frames are still received but not described.
    if (!options.quiet)
        device.setFrameSink([](const kivsim::SimReceivedFrame &f) { printLine(kivsim::SimCli::describe(f)); });
    if (!device.start(options.listen.address, options.listen.port)) {
        std::fprintf(stderr, "cannot listen on %s\n", options.listen.address.toString().toUtf8().constData());
        return 1;
    }
    // Printed only after start succeeds, with the port read back from the device.
    printLine(QStringLiteral("PORT %1").arg(device.port()));
    kivsim::SimDiscovery discovery;
    if (options.discovery.enabled
        && !kivsim::SimDiscoveryCli::start(discovery, options.discovery, !options.quiet, printLine)) {
        std::fprintf(stderr, "cannot answer discovery on 127.0.0.1\n");
        return 1;
    }
    kivsim::SimHeartCliRun pushScan(options.pushScan, printLine);
    if (!pushScan.start()) {
        std::fprintf(stderr, "cannot start the heartbeat server\n");
        return 1;
    }

    kivsim::SimStrainCliRun strain(options.strain, printLine);
    if (!strain.start()) {
        std::fprintf(stderr, "cannot start the holders or the pushes (loopback only, within their bounds)\n");
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer poll;
    // Checks the flag every 200 ms, so SIGINT or SIGTERM ends the event loop within about that
    // time.
    QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
        if (g_stop)
            app.quit();
    });
    poll.start(200);
    // parse limits lifetimeSeconds to at most 86400, so the product (86,400,000) fits in an int.
    QTimer::singleShot(options.lifetimeSeconds * 1000, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    // Each sink is cleared before its stop call, so stop runs with no print callback attached.
    discovery.setProbeSink(nullptr);
    discovery.stop();
    device.setFrameSink(nullptr);
    device.stop();
    return rc;
}
