#ifndef SIMDISCOVERYDEVICE_H
#define SIMDISCOVERYDEVICE_H

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

// Starts kiv-simdevice (beside this program) answering discovery with the
// given options; the port it announced, 0 when it did not start.
inline quint16 startDiscoveryDevice(QProcess &device, const QStringList &discoveryArgs)
{
    device.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    device.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kiv-simdevice"),
                 QStringList{"--discovery"} + discoveryArgs + QStringList{"--quiet", "--lifetime", "600"});
    if (!device.waitForStarted(10000))
        return 0;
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

#endif // SIMDISCOVERYDEVICE_H
