/*
 * Starts the simulated device as a discovery responder and runs this program again as a child with
 * extra environment, then reads the figures the child prints. The responder announces its port on
 * standard output. runDiscoveryChild points the child's probes at that port through
 * KIV_TEST_DISCOVERY_TARGETS, then ends the responder once the child has reported or failed.
 */
#include "benchChild.h"

#include <QCoreApplication>
#include <cstdio>

quint16 startDiscoveryResponder(QProcess &device, const QStringList &extraArgs)
{
    QStringList args{"--discovery", "--quiet", "--lifetime", "600"};
    args << extraArgs;
    // Standard error goes straight to this terminal, so the only lines read from the responder are
    // its standard output, where the port announcement appears.
    device.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    device.start(QCoreApplication::applicationDirPath() + "/kiv-simdevice", args);
    if (!device.waitForStarted(10000))
        return 0;
    // Waits up to 100 times 100 ms, about 10 s, skipping any other lines, for "DISCOVERY <port>";
    // mid(10) drops that 10-character prefix.
    for (int tries = 0; tries < 100; ++tries) {
        while (device.canReadLine()) {
            const QByteArray line = device.readLine().trimmed();
            if (line.startsWith("DISCOVERY "))
                return quint16(line.mid(10).toUInt());
        }
        device.waitForReadyRead(100);
    }
    return 0;
}

QList<QByteArray> runChildFigures(const QStringList &args, const QProcessEnvironment &additions, int fieldCount,
                                  int timeoutMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The additions replace same-named variables of this process's environment; everything else is
    // inherited.
    env.insert(additions);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    const bool done = child.waitForFinished(timeoutMs);
    const QByteArray output = child.readAllStandardOutput().trimmed();
    // Only the text after the last newline counts, so earlier log lines are ignored; with no
    // newline the whole output is the figure line.
    const QList<QByteArray> fields = output.mid(output.lastIndexOf('\n') + 1).split(' ');
    if (!done || child.exitCode() != 0 || fields.size() != fieldCount) {
        std::fprintf(stderr, "the child did not report: %s\n", output.constData());
        return {};
    }
    return fields;
}

QList<QByteArray> runDiscoveryChild(int flood, const QStringList &childArgs, int fieldCount)
{
    QProcess device;
    QStringList extra{"--discovery-reply", "127.0.0.2=Quelmar.B1.a"};
    if (flood > 0)
        extra << "--discovery-flood" << QString::number(flood);
    const quint16 port = startDiscoveryResponder(device, extra);
    if (!port) {
        std::fprintf(stderr, "the simulated device did not start\n");
        return {};
    }
    QProcessEnvironment env;
    env.insert("KIV_TEST_DISCOVERY_TARGETS", QStringLiteral("127.0.0.1:%1").arg(port));
    const QList<QByteArray> fields = runChildFigures(childArgs, env, fieldCount);
    device.terminate();
    device.waitForFinished(5000);
    return fields;
}
