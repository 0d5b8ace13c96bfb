#ifndef PEAKRSS_H
#define PEAKRSS_H

// Peak resident memory of this process (VmHWM), in MiB; -1 when unknown.
double peakRssMiB();

#endif // PEAKRSS_H
