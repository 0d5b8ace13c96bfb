/*
 * Drains the device's framed stream from a blocking socket and counts only its file bytes.
 * connectTo lets Qt make the connection, then reads and writes the descriptor directly. receive
 * sends get-file requests, and after each one untilTransferEnd reads frames until an
 * end-of-transfer frame arrives. Frames are parsed in place in buf_, where pos_ is the next unread
 * byte and end_ the end of received data. need, skip and fill keep that window filled and move
 * unread bytes to the front when space runs out.
 */
#include "framedcopy.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int WaitSeconds = 30;
// Only a frame's header, JSON and trailer must fit here, since file bytes are stepped over in
// pieces; even the largest JSON length, 65535, fits.
constexpr size_t ReadBytes = 4 << 20;
constexpr size_t HeaderBytes = 12;
constexpr size_t TrailerBytes = 2;
constexpr quint16 WireFileData = 0x8305;
constexpr quint16 WireTransferEnd = 0x8309;

QByteArray getFileRequest()
{
    const QByteArray json = "{\"FileName\":\"scan\"}";
    QByteArray frame(12, '\0');
    qToLittleEndian<quint16>(0x55AA, frame.data());
    // The total counts the 12-byte header, the JSON and the 2-byte trailer: for the 19-byte JSON
    // here, 12 + 19 + 2 = 33, which is 14 + 19.
    qToLittleEndian<quint32>(quint32(14 + json.size()), frame.data() + 2);
    qToLittleEndian<quint16>(0x0305, frame.data() + 6);
    qToLittleEndian<quint16>(0, frame.data() + 8);
    qToLittleEndian<quint16>(quint16(json.size()), frame.data() + 10);
    frame += json;
    frame += QByteArray("\x55\xAA", 2);
    return frame;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    for (qint64 sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

FramedCopy::FramedCopy() : buf_(ReadBytes, 0) {}

bool FramedCopy::connectTo(quint16 port)
{
    // Qt makes the loopback connection; from then on its descriptor is read
    // and written directly, blocking, so no Qt buffer stands between. Reads
    // give up after WaitSeconds.
    connection_.connectToHost(QHostAddress::LocalHost, port);
    if (!connection_.waitForConnected(WaitSeconds * 1000))
        return false;
    const int fd = int(connection_.socketDescriptor());
    const int flags = ::fcntl(fd, F_GETFL);
    // Once blocking, recv waits for data up to the timeouts set below; a timeout makes recv fail,
    // so fill returns false.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return false;
    const timeval wait{WaitSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    socket_ = fd;
    return true;
}

qint64 FramedCopy::receive(int pages, bool multiScan)
{
    const QByteArray request = getFileRequest();
    // One untilTransferEnd runs per request: in multi-scan a single end-of-transfer frame covers
    // every page.
    const int requests = multiScan ? 1 : pages;
    for (int done = 0; done < requests; ++done)
        if (socket_ < 0 || !sendAll(socket_, request) || !untilTransferEnd())
            return -1;
    // bytes_ is never reset, so a second receive reports the sum of both.
    return bytes_;
}

// Reads frames until the end-of-transfer frame; false on a broken stream.
bool FramedCopy::untilTransferEnd()
{
    for (;;) {
        if (!need(HeaderBytes))
            return false;
        const char *h = buf_.data() + pos_;
        if (quint8(h[0]) != 0xAA || quint8(h[1]) != 0x55)
            return false;
        const quint32 total = qFromLittleEndian<quint32>(h + 2);
        const quint16 wire = qFromLittleEndian<quint16>(h + 6);
        const quint16 json = qFromLittleEndian<quint16>(h + 10);
        // Without this check, a total below its fixed parts would make fileBytes wrap around as
        // unsigned.
        if (total < HeaderBytes + TrailerBytes + json)
            return false;
        const size_t fileBytes = total - HeaderBytes - TrailerBytes - json;
        pos_ += HeaderBytes;
        if (!skip(json))
            return false;
        if (wire == WireFileData)
            bytes_ += qint64(fileBytes);
        // The file bytes are stepped over in whatever is buffered, and the buffer is refilled only
        // when empty, so a payload may exceed 4 MiB.
        for (size_t left = fileBytes; left > 0;) {
            if (pos_ == end_ && !fill())
                return false;
            const size_t n = std::min(left, end_ - pos_);
            pos_ += n;
            left -= n;
        }
        if (!skip(TrailerBytes))
            return false;
        if (wire == WireTransferEnd)
            return true;
    }
}

// More bytes after end_; the unread ones move to the front when the buffer is full.
bool FramedCopy::fill()
{
    // When pos_ == end_ in the payload loop, nothing is moved and both offsets return to 0.
    if (end_ == buf_.size()) {
        memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    for (;;) {
        const ssize_t n = ::recv(socket_, buf_.data() + end_, buf_.size() - end_, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        end_ += size_t(n);
        return true;
    }
}

bool FramedCopy::need(size_t n)
{
    while (end_ - pos_ < n) {
        // The unread tail moves to the front only when n bytes from pos_ would run past the
        // buffer's end.
        if (pos_ + n > buf_.size()) {
            memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
            end_ -= pos_;
            pos_ = 0;
        }
        if (!fill())
            return false;
    }
    return true;
}

bool FramedCopy::skip(size_t n)
{
    if (!need(n))
        return false;
    pos_ += n;
    return true;
}
