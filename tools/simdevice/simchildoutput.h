#ifndef KIVSIM_SIMCHILDOUTPUT_H
#define KIVSIM_SIMCHILDOUTPUT_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>

namespace kivsim {

// For programs that run kiv-simdevice or another tool as a child and wait
// for one of its announcement lines ("PORT 40000", "PUSH /tmp/x.jpg"): the
// rest of the first line that starts with `prefix`, or empty when none came
// in time. Other lines are skipped.
inline QByteArray waitForChildLine(QProcess &child, const QByteArray &prefix, int timeoutMs)
{
    if (!child.waitForStarted(10000))
        return QByteArray();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
        }
        if (child.state() != QProcess::Running)
            break;
        child.waitForReadyRead(50);
    }
    return QByteArray();
}

} // namespace kivsim

#endif
