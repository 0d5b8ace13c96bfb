/*
 * Reads a process's peak (VmHWM) and current (VmRSS) resident memory from its /proc status, which
 * gives them in kB, and returns them in MiB. It resets this process's peak through clear_refs.
 */
#include "peakRss.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace {
// A "<field>: <n> kB" line of the process's status, in MiB.
double statusMiB(qint64 pid, const QByteArray &field)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status")
                          : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}
} // namespace

double peakRssMiB(qint64 pid)
{
    return statusMiB(pid, "VmHWM:");
}

double residentMiB(qint64 pid)
{
    return statusMiB(pid, "VmRSS:");
}

bool resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}
