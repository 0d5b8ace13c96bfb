#ifndef PEAKMEMORY_H
#define PEAKMEMORY_H

// The test process's peak resident memory, for a test that bounds what one
// step may take: reset the peak, run the step, read the peak.
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace peakmemory {

// Lowers the peak (VmHWM) to what is resident now; false where the kernel
// does not allow it.
inline bool reset()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The peak in MiB, or -1 when it cannot be read.
inline double mib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return peak.hasMatch() ? peak.captured(1).toDouble() / 1024 : -1;
}

} // namespace peakmemory

#endif // PEAKMEMORY_H
