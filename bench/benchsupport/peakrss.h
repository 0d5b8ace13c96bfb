#ifndef KIV_BENCH_PEAKRSS_H
#define KIV_BENCH_PEAKRSS_H

#include <QByteArray>
#include <QFile>
#include <QList>

// Peak resident memory of this process, in MiB (-1 when unknown).
inline double peakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

#endif // KIV_BENCH_PEAKRSS_H
