#ifndef RAWCOPY_H
#define RAWCOPY_H

#include <QString>
#include <QStringList>

// The ceiling: the same bytes sent over a plain loopback socket and written
// to a file, with no framing at all.
namespace RawCopy {

// Child side: listens on 127.0.0.1, prints "PORT <n>", sends every file of
// `folder` to the first client and exits.
int serve(const QString &folder);

// How a received file is finished: closed, or first made durable
// (fdatasync), as a pushed file is before it takes its name.
enum class Finish { Close, SyncThenClose };

// Parent side: receives everything from 127.0.0.1:port into files of
// `bytesPerFile` bytes in `outFolder` (one per page, as a scan writes them);
// returns the byte count, or -1 on failure.
qint64 receive(quint16 port, const QString &outFolder, qint64 bytesPerFile, Finish finish = Finish::Close);

} // namespace RawCopy

#endif // RAWCOPY_H
