// kiv-cli: talk to a device through libKivMfpComm. Each command prints one
// JSON document on stdout (its result, or null when no reply came); log
// lines, errors and the usage text go to stderr.
//   kiv-cli --host 127.0.0.1 --port 16002 state
//   kiv-cli --port 40000 scan --out /tmp/pages --pattern page_number --format jpg
// Exit codes: 0 success, 1 no reply, 2 bad arguments (nothing was sent),
// 3 connection failed, 4 the device or the library reported a failure.
#include "kivclicommands.h"
#include "kivmfpclinet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace {

// One row of the command table. A command accepts from `arguments` up to `arguments + optional`
// positional words after its name. For example, state (0, 1) accepts "state" and "state printer"
// but refuses "state a b".
struct Command {
    const char *name;
    int arguments; // positional arguments after the command: required count
    int optional;  // further optional ones
};

// Only names in this table get past the lookup in main. Dispatch later matches the names again in
// its own if-chain, and its final else runs scanContinuous. A new command therefore needs both a
// row here and its own branch below.
const Command kCommands[] = {
    {"config", 0, 0}, {"state", 0, 1}, {"cancel", 1, 0}, {"print", 1, 0}, {"scan", 0, 0}, {"scan-continuous", 0, 0},
};

// Values accepted for --family. intIn allows the range 0 to 5, but 1 is not in this list, so it is
// refused as well.
const int kFamilies[] = {0, 2, 3, 4, 5};

// Writes the optional error and the help text to stderr, then exits with code 2. It never returns,
// so callers need no else branch. Every call comes before ConnectDevice, so a usage error never
// leaves a connection open.
[[noreturn]] void usage(const QCommandLineParser &parser, const QString &error)
{
    if (!error.isEmpty())
        std::fprintf(stderr, "kiv-cli: %s\n\n", qPrintable(error));
    std::fputs(qPrintable(parser.helpText()), stderr);
    std::exit(KivCli::Usage);
}

// Returns the parsed number even when it is out of range; only *ok says whether it can be used.
// For example, "70000" with the range 1 to 65535 returns 70000 with ok false. Text that is not a
// number gives parsed false.
int intIn(const QCommandLineParser &parser, const QCommandLineOption &option, int low, int high, bool *ok)
{
    bool parsed = false;
    const int value = parser.value(option).toInt(&parsed);
    *ok = parsed && value >= low && value <= high;
    return value;
}

// Any value that is not an object, including null, is written as the word null. Stdout therefore
// gets exactly one line per run. The flush makes the line visible before the process exits.
void printJson(const QJsonValue &value)
{
    QByteArray text;
    if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else
        text = "null";
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// Runs the steps in a fixed order: parse, validate every option, connect, run one command,
// disconnect, print the JSON and return the command's exit code.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Standard output carries the results only: every log line goes to stderr.
    spdlog::set_default_logger(spdlog::stderr_logger_mt("kiv-cli"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Drives a device through libKivMfpComm; prints one JSON document per command.\n"
        "Commands: config | state [keywords] | cancel <taskId> | print <file> | scan | scan-continuous\n"
        "Exit codes: 0 success, 1 no reply, 2 bad arguments, 3 connection failed, 4 failure reported"));
    const QCommandLineOption help({"h", "help"}, "Shows this help.");
    const QCommandLineOption host({"H", "host"}, "Device address for TCP.", "address", "127.0.0.1");
    const QCommandLineOption port({"p", "port"}, "Device TCP port, 1 to 65535.", "port", "16002");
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
    parser.addOptions(
        {help, host, port, usb, family, encoding, out, pattern, format, source, resolution, batches, modeType});
    parser.addPositionalArgument("command", "What to do.");

    // Everything is checked before any connection is made.
    if (!parser.parse(app.arguments()))
        usage(parser, parser.errorText());
    // Help goes to stdout with exit code 0. A usage error sends the same text to stderr with exit
    // code 2.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return KivCli::Ok;
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        usage(parser, QStringLiteral("no command given"));
    // The loop has no break. The names are distinct, so at most one row can match.
    const Command *command = nullptr;
    for (const Command &c : kCommands)
        if (args.first() == QLatin1String(c.name))
            command = &c;
    if (!command)
        usage(parser, QStringLiteral("unknown command \"%1\"").arg(args.first()));
    // Counts the words after the command name. For example, "cancel 42" gives 1.
    const int given = args.size() - 1;
    if (given < command->arguments)
        usage(parser, QStringLiteral("%1 needs an argument").arg(args.first()));
    if (given > command->arguments + command->optional)
        usage(parser, QStringLiteral("too many arguments for %1").arg(args.first()));
    // Only the first extra word is checked for emptiness. That covers every command, since none
    // takes more than one, so `cancel ""` is refused before any connection.
    if (given > 0 && args.at(1).isEmpty())
        usage(parser, QStringLiteral("%1 needs a non-empty argument").arg(args.first()));

    bool ok = false;
    const int portValue = intIn(parser, port, 1, 65535, &ok);
    if (!ok)
        usage(parser, QStringLiteral("port must be a number from 1 to 65535, not \"%1\"").arg(parser.value(port)));
    const int encodingValue = intIn(parser, encoding, 0, 1, &ok);
    if (!ok)
        usage(parser, QStringLiteral("encoding must be 0 or 1, not \"%1\"").arg(parser.value(encoding)));
    const int familyValue = intIn(parser, family, 0, 5, &ok);
    if (!ok || std::find(std::begin(kFamilies), std::end(kFamilies), familyValue) == std::end(kFamilies))
        usage(parser, QStringLiteral("family must be 0, 2, 3, 4 or 5, not \"%1\"").arg(parser.value(family)));
    KivCli::ScanOptions scan;
    // The upper limits of resolution (100000) and batches (1000) only keep the values bounded.
    // Zero and negative numbers fail through ok.
    scan.resolution = intIn(parser, resolution, 1, 100000, &ok);
    if (!ok)
        usage(parser, QStringLiteral("resolution must be a positive number of dpi"));
    scan.batches = intIn(parser, batches, 1, 1000, &ok);
    if (!ok)
        usage(parser, QStringLiteral("batches must be a number from 1 to 1000"));
    scan.outDir = parser.value(out);
    scan.pattern = parser.value(pattern);
    scan.format = parser.value(format);
    scan.source = parser.value(source);
    scan.modeType = parser.value(modeType);

    QString usbName = parser.value(usb);
    QString ip = parser.value(host);
    // Both the USB name (empty when --usb is absent) and the TCP host and port are handed to the
    // client. Which one it uses is the client's choice.
    KivMfpClinet client(usbName, ip, portValue, encodingValue, familyValue);
    // A failed connection prints no JSON line at all and returns exit code 3.
    if (!client.ConnectDevice()) {
        std::fprintf(stderr, "kiv-cli: connect failed\n");
        return KivCli::ConnectFailed;
    }

    const QString name = args.first();
    KivCli::Outcome outcome;
    // config sends a fixed client-version text, not one taken from the arguments.
    if (name == QLatin1String("config"))
        outcome = KivCli::config(client, QStringLiteral("kiv-cli@wek_1"));
    else if (name == QLatin1String("state"))
        outcome = KivCli::state(client, args.value(1, QStringLiteral("all")));
    else if (name == QLatin1String("cancel"))
        outcome = KivCli::cancel(client, args.at(1));
    else if (name == QLatin1String("print"))
        outcome = KivCli::print(client, args.at(1));
    else if (name == QLatin1String("scan"))
        outcome = KivCli::scan(client, scan);
    else
        outcome = KivCli::scanContinuous(client, scan);
    // The client is disconnected whatever the outcome. The JSON line is written after this, and
    // the exit code comes from the command's Outcome.
    client.Disconect();
    printJson(outcome.json);
    return outcome.exitCode;
}
