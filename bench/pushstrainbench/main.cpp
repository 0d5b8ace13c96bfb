// kiv-pushstrainbench: the push strain tests' attacks at full length, run
// after run, against kiv-pushhost and KivScanner, each run with a host of its
// own. The tests run short forms; here the device makes ten pushes, one
// every 4 s, among holders of 256 places and, under a limit of 256 open
// files, of all 16; the steady peers have a 200 MiB push at a LAN's speed
// among them; and the peers that announce small files and send them slowly
// press hosts under limits of 256 and 1024 open files (16 and 256 places),
// with a 30 MB push at a LAN's speed or twenty small pushes of the device's.
// Each run prints what it saw and what did not hold; each form ends with how
// many runs held and the spread of the times.
//
//   kiv-pushstrainbench [--host pushhost|program|both] [--form NAME[,NAME...]]
//                       [--repeat N] [--list]
#include "fileLimit.h"
#include "pushProgram.h"
#include "pushStrain.h"
#include "runStats.h"
#include "simchildoutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <string>

namespace {

constexpr qint64 kLongLanPushBytes = qint64(200) << 20;
// The one-byte holders: more than the usual limit of open files.
constexpr int kPushHostFlood = 1000;
constexpr int kProgramFlood = 1100;
// The holders, the device and the program's pipes in this process.
constexpr rlim_t kOwnFiles = 4096;

// Names of the forms made here, kept for as long as the forms.
const char *keptName(const QString &name)
{
    static std::deque<std::string> names;
    names.push_back(name.toStdString());
    return names.back().c_str();
}

// The tests' attacks at full length, and the pressing peers under both
// limits of open files.
std::vector<pushStrain::Case> forms(int flood)
{
    using Mode = kivsim::SimHoldPlan::Mode;
    std::vector<pushStrain::Case> all;
    std::vector<pushStrain::Case> holders = pushStrain::holderCases(flood);
    holders.push_back(pushStrain::Case{"GiBHeaderDrippersLanPush", Mode::SlowFile, 16}
                          .drip(4000, 20 * 1024)
                          .announce(pushStrain::kGiB)
                          .lanPush());
    for (pushStrain::Case c : holders) {
        c.schedule(10, 4000, 20000, 10);
        if (c.lanPushBytes > 0)
            c.lanPush(kLongLanPushBytes);
        all.push_back(c);
        // The same with 16 places, where the holders take every one; the
        // flood is about a limit below its size.
        if (c.fileLimit == 0) {
            c.name = keptName(QString::fromLatin1(c.name) + QStringLiteral("Limit256"));
            all.push_back(c.limit(256));
        }
    }
    for (const rlim_t limit : {256, 1024}) {
        for (const int peers : {17, 300})
            all.push_back(pushStrain::Case{keptName(QStringLiteral("Limit%1Peers%2Announce4KBAt1KBps").arg(limit).arg(peers)),
                                           Mode::SlowFile, peers}
                              .announce(4096)
                              .rate(1024)
                              .limit(limit)
                              .lanPush());
        all.push_back(pushStrain::Case{keptName(QStringLiteral("Limit%1Peers64Announce999BAt200Bps").arg(limit)),
                                       Mode::SlowFile, 64}
                          .announce(999)
                          .rate(200)
                          .limit(limit)
                          .schedule(20, 1500, 1000, 18));
    }
    return all;
}

auto eventLoop = [](auto done, int timeoutMs) { return waitUntil(done, timeoutMs); };

// One run of `c` against a fresh kiv-pushhost.
pushStrain::Outcome runPushHost(const pushStrain::Case &c)
{
    QTemporaryDir out;
    QProcess host;
    // A pressed host logs every connection; only its lines matter here.
    host.setStandardErrorFile(QProcess::nullDevice());
    const QStringList args{QStringLiteral("--out"), out.path(), QStringLiteral("--no-heart"),
                           QStringLiteral("--lifetime"), QStringLiteral("3600")};
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/kiv-pushhost");
    if (c.fileLimit > 0) {
        ChildFileLimit limit(c.fileLimit);
        host.start(exe, args);
    } else {
        host.start(exe, args);
    }
    const quint16 port = quint16(kivsim::waitForChildLine(host, "LISTEN ", 10000).toUInt());
    pushStrain::Outcome o;
    if (port != 0)
        o = pushStrain::run(port, out.path(), c, eventLoop);
    else
        std::fprintf(stderr, "kiv-pushhost did not start\n");
    if (host.state() != QProcess::Running)
        std::printf("  kiv-pushhost ended during the run\n");
    host.terminate();
    host.waitForFinished(10000);
    return o;
}

// One run of `c` against a fresh KivScanner with push scan on.
pushStrain::Outcome runProgram(const pushStrain::Case &c)
{
    PushProgram program;
    if (!program.start(c.fileLimit)
        || !program.running([&] { return program.heart.reportCount() >= 1; }, 30000)) {
        std::fprintf(stderr, "KivScanner did not start push scan\n");
        return pushStrain::Outcome();
    }
    const pushStrain::Outcome o =
        pushStrain::run(program.heart.lastPushFilePort().toUShort(), program.outDir, c,
                        [&](auto done, int timeoutMs) { return program.running(done, timeoutMs); });
    if (program.program->state() != QProcess::Running)
        std::printf("  KivScanner ended during the run\n");
    return o;
}

// Every run of one form against one host, and what they add up to.
void runForm(const pushStrain::Case &c, const char *hostName, int repeats,
             const std::function<pushStrain::Outcome(const pushStrain::Case &)> &once)
{
    std::printf("== %s against %s: %d connections, file limit %s, %d runs; %s\n", c.name, hostName, c.connections,
                c.fileLimit > 0 ? qPrintable(QString::number(c.fileLimit)) : "as this process's", repeats,
                qPrintable(machineLoad()));
    std::fflush(stdout);
    int held = 0;
    QVector<double> storedInTime, storedAtEnd, firstMs, slowestMs, lanMs;
    for (int i = 0; i < repeats; ++i) {
        const pushStrain::Outcome o = once(c);
        const QStringList why = pushStrain::shortfalls(c, o);
        held += why.isEmpty();
        for (const QString &w : why)
            std::printf("  run %d: %s\n", i + 1, qPrintable(w));
        if (!o.ran)
            continue;
        storedInTime << o.pushes.stored();
        storedAtEnd << o.storedAtEnd;
        if (o.pushes.pushes.value(0).storedMs >= 0)
            firstMs << o.pushes.pushes.value(0).storedMs;
        if (o.pushes.slowestStoreMs() >= 0)
            slowestMs << o.pushes.slowestStoreMs();
        if (o.lanLandedMs >= 0)
            lanMs << o.lanLandedMs;
    }
    std::printf("%s against %s: held in %d of %d runs; %s\n", c.name, hostName, held, repeats,
                qPrintable(machineLoad()));
    std::printf("  pushes stored within 15 s: %s of %d (%s by the end)\n",
                qPrintable(spreadText(spreadOf(storedInTime), "%.0f")), c.pushes,
                qPrintable(spreadText(spreadOf(storedAtEnd), "%.0f")));
    std::printf("  first stored in %s ms, slowest in %s ms\n", qPrintable(spreadText(spreadOf(firstMs), "%.0f")),
                qPrintable(spreadText(spreadOf(slowestMs), "%.0f")));
    if (c.lanPushBytes > 0)
        std::printf("  %lld-byte push at a LAN's speed stored whole in %d of %d runs, in %s ms\n",
                    static_cast<long long>(c.lanPushBytes), int(lanMs.size()), repeats,
                    qPrintable(spreadText(spreadOf(lanMs), "%.0f")));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("pushhost, program or both."),
                                     QStringLiteral("host"), QStringLiteral("both"));
    const QCommandLineOption formOpt(QStringLiteral("form"), QStringLiteral("Forms to run, by name (default: all)."),
                                     QStringLiteral("names"));
    const QCommandLineOption repeatOpt(QStringLiteral("repeat"), QStringLiteral("Runs of each form on each host."),
                                       QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption listOpt(QStringLiteral("list"), QStringLiteral("Print the forms' names and stop."));
    parser.addOptions({hostOpt, formOpt, repeatOpt, listOpt});
    parser.process(app);

    const QString hostChoice = parser.value(hostOpt);
    if (hostChoice != QLatin1String("pushhost") && hostChoice != QLatin1String("program")
        && hostChoice != QLatin1String("both")) {
        std::fprintf(stderr, "--host must be pushhost, program or both\n");
        return 2;
    }
    if (parser.isSet(listOpt)) {
        for (const pushStrain::Case &c : forms(kPushHostFlood))
            std::printf("%s\n", c.name);
        return 0;
    }
    const QStringList wanted = parser.value(formOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 100);
    if (raiseOwnFileLimit(kOwnFiles) < kOwnFiles)
        std::printf("this process may open only %lu files: the largest floods may not hold\n",
                    static_cast<unsigned long>(raiseOwnFileLimit(kOwnFiles)));

    const bool pushHost = hostChoice != QLatin1String("program");
    const bool program = hostChoice != QLatin1String("pushhost");
    const std::vector<pushStrain::Case> hostForms = forms(kPushHostFlood);
    const std::vector<pushStrain::Case> programForms = forms(kProgramFlood);
    int ran = 0;
    for (size_t i = 0; i < hostForms.size(); ++i) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromLatin1(hostForms[i].name)))
            continue;
        ++ran;
        if (pushHost)
            runForm(hostForms[i], "kiv-pushhost", repeats, runPushHost);
        if (program)
            runForm(programForms[i], "KivScanner", repeats, runProgram);
    }
    if (ran == 0) {
        std::fprintf(stderr, "no such form (--list names them)\n");
        return 2;
    }
    return 0;
}
