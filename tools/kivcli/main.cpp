// kiv-cli: talk to a device through libKivMfpComm and print each result.
//   kiv-cli --host 127.0.0.1 --port 16002 state
//   kiv-cli --port 40000 scan --out /tmp/pages --pattern page_number --format jpg
#include "kivclicommands.h"
#include "kivmfpclinet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Drives a device through libKivMfpComm.\n"
        "Commands: config | state [keywords] | cancel <taskId> | print <file> | scan | scan-continuous"));
    parser.addHelpOption();
    const QCommandLineOption host({"H", "host"}, "Device address for TCP.", "address", "127.0.0.1");
    const QCommandLineOption port({"p", "port"}, "Device TCP port.", "port", "16002");
    const QCommandLineOption usb("usb", "Device node path or USB id text (vid&pid) instead of TCP.", "device");
    const QCommandLineOption family("family", "Device family: 0 common, 2 R7700, 3 Wz, 4 R7700 multi-scan, 5 Hb7.",
                                    "n", "0");
    const QCommandLineOption encoding("encoding", "Body encoding: 0 plain, 1 inverted.", "n", "0");
    const QCommandLineOption out("out", "Output folder for scans.", "folder", QDir::currentPath());
    const QCommandLineOption pattern("pattern", "File-name pattern of the scanned pages.", "name", "scan_number");
    const QCommandLineOption format("format", "Page file format.", "format", "jpg");
    const QCommandLineOption source("source", "Original source word.", "word", "auto");
    const QCommandLineOption resolution("resolution", "Resolution in dpi.", "dpi", "200");
    const QCommandLineOption batches("batches", "Batches of a continuous scan.", "n", "1");
    const QCommandLineOption modeType("mode-type", "Device model type (for the end of a continuous scan).", "text");
    parser.addOptions({host, port, usb, family, encoding, out, pattern, format, source, resolution, batches, modeType});
    parser.addPositionalArgument("command", "What to do.");
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    QTextStream stdoutStream(stdout);
    if (args.isEmpty()) {
        parser.showHelp(2);
    }
    QString usbName = parser.value(usb);
    QString ip = parser.value(host);
    KivMfpClinet client(usbName, ip, parser.value(port).toInt(), parser.value(encoding).toInt(),
                        parser.value(family).toInt());
    if (!client.ConnectDevice()) {
        stdoutStream << "connect failed\n";
        return 3;
    }

    KivCli::ScanOptions scan;
    scan.outDir = parser.value(out);
    scan.pattern = parser.value(pattern);
    scan.format = parser.value(format);
    scan.source = parser.value(source);
    scan.resolution = parser.value(resolution).toInt();
    scan.batches = qMax(1, parser.value(batches).toInt());
    scan.modeType = parser.value(modeType);

    const QString command = args.first();
    int rc = 2;
    if (command == "config")
        rc = KivCli::config(client, stdoutStream, QStringLiteral("kiv-cli@wek_1"));
    else if (command == "state")
        rc = KivCli::state(client, stdoutStream, args.value(1, QStringLiteral("all")));
    else if (command == "cancel" && args.size() > 1)
        rc = KivCli::cancel(client, stdoutStream, args.at(1));
    else if (command == "print" && args.size() > 1)
        rc = KivCli::print(client, stdoutStream, args.at(1));
    else if (command == "scan")
        rc = KivCli::scan(client, stdoutStream, scan);
    else if (command == "scan-continuous")
        rc = KivCli::scanContinuous(client, stdoutStream, scan);
    else
        stdoutStream << "unknown command " << command << "\n";
    client.Disconect();
    return rc;
}
