#ifndef FRAMEDCOPY_H
#define FRAMEDCOPY_H

#include "pagewriter.h"

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <vector>

// The ceiling of an R7700-family transfer: the framed stream the simulated
// device sends for get-file requests, drained as fast as a plain reader can.
// It reads the socket itself (no Qt buffer in between) into a buffer of
// 1 MiB, looks at each frame's header in place, gathers the parts into
// blocks of 1 MiB and leaves their writing to a thread of its own, so that
// the socket is read while the disk is written. The device's own cost and
// the disk's are on its side too; it does nothing else, so the library,
// which reads and writes in turn on one thread, cannot pass it.
class FramedCopy
{
public:
    // Makes the buffers and the writer, as a client makes its own before a
    // scan; pages go into `outFolder`, one file each.
    explicit FramedCopy(const QString &outFolder);

    // Connects to 127.0.0.1:port; false on failure.
    bool connectTo(quint16 port);
    // Asks for `pages` files (one get-file request per file, or one for all
    // when `multiScan`) and stores them; the file bytes received, or -1.
    qint64 receive(int pages, bool multiScan);

private:
    bool untilTransferEnd();
    bool keepPart(size_t n);
    bool fill();
    bool need(size_t n);
    bool skip(size_t n);

    QTcpSocket connection_;
    int socket_ = -1;
    PageWriter pages_;
    std::vector<char> buf_;
    size_t pos_ = 0, end_ = 0;
    bool pageOpen_ = false;
    qint64 bytes_ = 0;
};

#endif // FRAMEDCOPY_H
