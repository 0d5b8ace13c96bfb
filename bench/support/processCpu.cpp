/*
 * Reads a process's consumed CPU time from its POSIX CPU-time clock and returns it in
 * milliseconds.
 */
#include "processCpu.h"

#include <ctime>
#include <unistd.h>

double processCpuMs(qint64 pid)
{
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid == 0 ? getpid() : pid_t(pid), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
