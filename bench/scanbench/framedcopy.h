#ifndef FRAMEDCOPY_H
#define FRAMEDCOPY_H

#include <QString>

// The fair ceiling of an R7700-family transfer: the framed stream the
// simulated device sends for get-file requests, drained by a plain read loop
// (large reads, the header of each frame looked at in place, parts appended
// to one file per page), so the device's own cost is on both sides.
namespace FramedCopy {

// Asks 127.0.0.1:port for `pages` files (one get-file request per file, or
// one for all when `multiScan`), writes them into `outFolder` and returns
// the file bytes received, or -1 on failure.
qint64 receive(quint16 port, const QString &outFolder, int pages, bool multiScan);

} // namespace FramedCopy

#endif // FRAMEDCOPY_H
