#ifndef FRAMEDCOPY_H
#define FRAMEDCOPY_H

#include <QByteArray>
#include <QTcpSocket>
#include <vector>

// The ceiling of an R7700-family transfer: the framed stream the simulated
// device sends for get-file requests, drained as fast as a plain reader can.
// It reads the socket itself (no Qt buffer in between) into a buffer of
// 4 MiB, looks at each frame's header in place, counts the file bytes and
// keeps none of them: no file is written, so nothing but the device and the
// loopback sets its pace, and any client that also stores the pages stays
// below it.
class FramedCopy
{
public:
    // Makes the buffer, as a client makes its own before a scan.
    FramedCopy();

    // Connects to 127.0.0.1:port; false on failure.
    bool connectTo(quint16 port);
    // Asks for `pages` files (one get-file request per file, or one for all
    // when `multiScan`) and drains them; the file bytes received, or -1.
    qint64 receive(int pages, bool multiScan);

private:
    bool untilTransferEnd();
    bool fill();
    bool need(size_t n);
    bool skip(size_t n);

    QTcpSocket connection_;
    int socket_ = -1;
    std::vector<char> buf_;
    size_t pos_ = 0, end_ = 0;
    qint64 bytes_ = 0;
};

#endif // FRAMEDCOPY_H
