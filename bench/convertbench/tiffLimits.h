#ifndef TIFFLIMITS_H
#define TIFFLIMITS_H

// kiv-convertbench's section on the TIFF limits: files of a few hundred bytes
// that claim 300-Mpixel pages, and real-looking scans that must convert as
// before.

#include <QString>

// `reference`: an older kiv-convert run interleaved with this one on the
// real-looking scan (none when empty).
void tiffLimits(const QString &work, int repeat, const QString &reference);

#endif // TIFFLIMITS_H
