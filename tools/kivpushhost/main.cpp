// kiv-pushhost: receive pushed scans like the program does, without the window.
//   kiv-pushhost --out /tmp/pushed [--device 127.0.0.1] [--heart-port N]
//                [--push-port N] [--no-heart] [--lifetime SECONDS]
// Prints "LISTEN <port>" once the push port is open, "HEART <state>" as the
// heartbeat goes, "PUSH <path>" for every file received, "NOT_STORED <name>:
// <reason>" for a push that could not be stored (the reason names the output
// folder when that is missing and cannot be made; it is made when a push
// comes) and "REFUSED <address>" once for each other address that tried to
// push (only --device may). Ends when the heartbeat is lost (exit code 3),
// after its lifetime, or on SIGTERM, SIGINT or SIGHUP (exit code 0), then
// removing the hidden files of the pushes still coming.
#include "pushhost.h"

#include "common/signalClose.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTimer>
#include <cstdio>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace {

void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", why.toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Standard output carries the lines above; the log goes to standard error.
    spdlog::set_default_logger(spdlog::stderr_color_mt("kiv-pushhost"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Receives pushed scans like KivScanner, without its window."));
    p.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir"));
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("Device address (127.x.y.z)."), QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption heartPort(QStringLiteral("heart-port"), QStringLiteral("The device's heartbeat port."), QStringLiteral("port"));
    const QCommandLineOption pushPort(QStringLiteral("push-port"), QStringLiteral("Push port to listen on (default: a random one)."), QStringLiteral("port"));
    const QCommandLineOption noHeart(QStringLiteral("no-heart"), QStringLiteral("Run the push server only."));
    const QCommandLineOption lifetime(QStringLiteral("lifetime"), QStringLiteral("Exit after this many seconds."), QStringLiteral("s"), QStringLiteral("3600"));
    p.addOptions({out, device, heartPort, pushPort, noHeart, lifetime});
    p.process(app);

    PushHost::Options o;
    o.device = p.value(device);
    const QHostAddress deviceAddress(o.device);
    if (deviceAddress.protocol() != QAbstractSocket::IPv4Protocol || !deviceAddress.isLoopback())
        return fail(QStringLiteral("the device address must be a 127.x.y.z address"));
    // Made, like the program's output folder, when a push comes.
    if (!p.isSet(out) || p.value(out).isEmpty())
        return fail(QStringLiteral("--out must name a folder"));
    o.outDir = QDir(p.value(out)).absolutePath();
    bool ok = true;
    if (p.isSet(heartPort))
        o.heartPort = p.value(heartPort).toInt(&ok);
    if (!ok || o.heartPort < 0 || o.heartPort > 65535)
        return fail(QStringLiteral("--heart-port must be 1 to 65535"));
    if (p.isSet(pushPort))
        o.pushPort = p.value(pushPort).toInt(&ok);
    if (!ok || o.pushPort < 0 || o.pushPort > 65535)
        return fail(QStringLiteral("--push-port must be 1 to 65535"));
    o.heart = !p.isSet(noHeart);
    const int seconds = p.value(lifetime).toInt(&ok);
    if (!ok || seconds < 1 || seconds > 24 * 3600)
        return fail(QStringLiteral("--lifetime must be 1 to 86400 seconds"));

    PushHost host(o, printLine);
    if (!host.start())
        return fail(QStringLiteral("cannot listen for pushed files"));
    // As the lifetime's end: the host, its server and the receivers still
    // running go when main returns.
    signalClose::install(&app, [&app](int) { app.quit(); });
    QObject::connect(&host, &PushHost::pushScanOff, &app, [&app] { app.exit(3); });

    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
