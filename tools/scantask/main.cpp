// kiv-scantask: the controller's scan task and cancel task without the window.
//
//   kiv-scantask --device-info 'net;Quelmar.M1.x;127.0.0.1' --port N --out DIR
//                [--set FIELD=VALUE]... [--language english|russian|chinese]
//                [--answer continue|end]... [--cancel-after MS] [--cancel-only]
//                [--test-mode] [--id-scan] [--show-all] [--hb7 LIST] [--wz LIST]
//                [--repeat N] [--no-list] [--usb-sim PORT]
//
// A network device must be on 127.0.0.0/8. A "linuxUsbScan" device is played
// by the simulated device on --usb-sim PORT (no real USB is touched). Output:
// one "SIGNAL ..." line per controller signal, "RESULT <n> <ms>" and
// "LIST <path>" lines per scan task, "CANCEL <attempt> true|false" per cancel.
// A task whose pages could not all be stored prints "FAILED <code> <ms>" and
// ends the run with exit code 1 (2: bad arguments). SIGTERM, SIGINT or SIGHUP
// stop the running task as the program's close does (the device's task is
// cancelled, the scan's link closed, nothing half-received left) and end the
// run with exit code 128 + the signal. The log goes to standard error.
#include "common/signalClose.h"
#include "common/systemProbe.h"
#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "protocol/protocolclient.h"
#include "scanRecordOptions.h"
#include "scanTaskRunner.h"
#include "simusbbus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "kiv-scantask: %s\n", why.toUtf8().constData());
    return 2;
}

QString onOff(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_default_logger(spdlog::stderr_color_mt("kiv-scantask"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Runs the controller's scan and cancel tasks without the window."));
    p.addHelpOption();
    const QCommandLineOption infoOpt("device-info", "Device-info text (kind;name;address).", "text");
    const QCommandLineOption portOpt("port", "Request port of the loopback network device.", "port");
    const QCommandLineOption usbOpt("usb-sim", "Port of the simulated device that plays the USB device.", "port");
    const QCommandLineOption outOpt("out", "Output folder.", "dir");
    const QCommandLineOption setOpt("set", "A field of the scan record (FIELD=VALUE).", "assignment");
    const QCommandLineOption languageOpt("language", "UI language tag.", "word", "chinese");
    const QCommandLineOption answerOpt("answer", "Answer to a continuous-scan pause: continue or end.", "answer");
    const QCommandLineOption cancelAfterOpt("cancel-after", "Run the cancel task this long after a scan starts.", "ms");
    const QCommandLineOption cancelOnlyOpt("cancel-only", "Run the cancel task only.");
    const QCommandLineOption testModeOpt("test-mode", "Scan self-test mode (no status polling).");
    const QCommandLineOption idScanOpt("id-scan", "ID-card scan mode.");
    const QCommandLineOption showAllOpt("show-all", "Show-all-devices mode.");
    const QCommandLineOption hb7Opt("hb7", "Hb7 model list (\"%\"-separated).", "list");
    const QCommandLineOption wzOpt("wz", "Wz model list (\"%\"-separated).", "list");
    const QCommandLineOption repeatOpt("repeat", "Scan tasks in a row.", "n", "1");
    const QCommandLineOption noListOpt("no-list", "Do not print the LIST lines.");
    p.addOptions({infoOpt, portOpt, usbOpt, outOpt, setOpt, languageOpt, answerOpt, cancelAfterOpt, cancelOnlyOpt,
                  testModeOpt, idScanOpt, showAllOpt, hb7Opt, wzOpt, repeatOpt, noListOpt});
    p.process(app);

    scanTaskOptions options;
    options.deviceInfo = p.value(infoOpt);
    options.outDir = p.value(outOpt);
    options.answers = p.values(answerOpt);
    options.cancelOnly = p.isSet(cancelOnlyOpt);
    options.cancelAfterMs = p.isSet(cancelAfterOpt) ? p.value(cancelAfterOpt).toInt() : -1;
    options.repeat = qBound(1, p.value(repeatOpt).toInt(), 1000);
    options.printList = !p.isSet(noListOpt);
    options.record = scanRecordOptions::defaults();
    for (const QString &assignment : p.values(setOpt)) {
        QString error;
        if (!scanRecordOptions::apply(options.record, assignment, &error))
            return fail(error);
    }
    if (!options.cancelOnly && (options.outDir.isEmpty() || !QDir().mkpath(options.outDir)))
        return fail(QStringLiteral("--out must name a folder that can be created"));

    // Traffic goes to loopback only: a network device on 127.0.0.0/8, a USB
    // device played by the simulated device.
    const QStringList fields = options.deviceInfo.split(QLatin1Char(';'));
    const QString kind = fields.value(0);
    if (kind == QLatin1String("net")) {
        if (!kivprobe::isLoopbackIPv4(fields.value(2)))
            return fail(QStringLiteral("the device address must be in 127.0.0.0/8"));
        if (p.isSet(portOpt) && !kivDevicePort::setLoopbackOverride(p.value(portOpt).toInt()))
            return fail(QStringLiteral("--port is not a port"));
    } else if (kind == QLatin1String("linuxUsbScan")) {
        const QStringList ids = fields.value(2).split(QLatin1Char('&'));
        bool vidOk = false, pidOk = false, portOk = false;
        const quint16 vid = quint16(ids.value(0).toUInt(&vidOk, 16));
        const quint16 pid = quint16(ids.value(1).toUInt(&pidOk, 16));
        const quint16 port = quint16(p.value(usbOpt).toUInt(&portOk));
        if (!vidOk || !pidOk || !portOk || port == 0)
            return fail(QStringLiteral("a linuxUsbScan device needs ids \"vid&pid\" and --usb-sim PORT"));
        SimUsbBus::install(std::make_shared<SimUsbBus>(vid, pid, port));
    } else if (!options.deviceInfo.isEmpty()) {
        return fail(QStringLiteral("only \"net\" and \"linuxUsbScan\" devices can be driven"));
    }

    wekCommon::setLanguageShow(p.value(languageOpt));
    wekCommon::setDeviceTestMode(onOff(p.isSet(testModeOpt)));
    wekCommon::setIsIDScan(onOff(p.isSet(idScanOpt)));
    wekCommon::setShowAllDevices(onOff(p.isSet(showAllOpt)));
    if (p.isSet(hb7Opt))
        wekCommon::setHb7(p.value(hb7Opt));
    if (p.isSet(wzOpt))
        wekCommon::setWz(p.value(wzOpt));
    if (!options.deviceInfo.isEmpty())
        wekCommon::setDeviceInfo(options.deviceInfo);

    protocolClient *controller = protocolClient::getInstance(options.deviceInfo);
    printControllerSignals(controller);
    signalClose::install(&app, [controller, &app](int) {
        // The task's end returns runScanTasks, which runs no other.
        controller->shutDown();
        app.quit();
    });
    int code = 0;
    QTimer::singleShot(0, &app, [&] {
        code = runScanTasks(controller, options);
        app.quit();
    });
    app.exec();
    SimUsbBus::install(nullptr);
    return signalClose::received() != 0 ? signalClose::cutShortStatus() : code;
}
