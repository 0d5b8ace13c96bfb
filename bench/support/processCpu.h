#ifndef PROCESSCPU_H
#define PROCESSCPU_H

#include <QtGlobal>

// Processor time (user + system) that the process `pid`, or this process for
// 0, has used since it started, in ms; -1 when unknown. Taken before and
// after a run, it tells whether a side was busy all the run (it sets the
// pace) or waited for the other.
double processCpuMs(qint64 pid = 0);

#endif // PROCESSCPU_H
