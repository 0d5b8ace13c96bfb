#ifndef PEAKRSS_H
#define PEAKRSS_H

#include <QtGlobal>

// Peak resident memory (VmHWM) of the process `pid`, or of this process for
// 0, in MiB; -1 when unknown.
double peakRssMiB(qint64 pid = 0);

// Resident memory now (VmRSS), the same way.
double residentMiB(qint64 pid = 0);

// Lowers this process's peak (VmHWM) to its resident memory now, so that a
// later peakRssMiB() reads the peak of what came in between; false when the
// kernel does not allow it.
bool resetPeakRss();

#endif // PEAKRSS_H
