#include "kivmfpclienttcp.h"

#include "kivcommlog.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/socket.h>

namespace {
constexpr qint64 ReadBufferBytes = 4 * 1024 * 1024;
} // namespace

KivMfpClientTcp::KivMfpClientTcp(const QString &h, int p) : KivMfpClientTcp(h, p, 45000, 55000) {}

KivMfpClientTcp::KivMfpClientTcp(const QString &h, int p, int connectTimeout, int readWait)
    : socket(new QTcpSocket()), host(h), port(p), connectTimeoutMs(connectTimeout), readWaitMs(readWait)
{
    // Keep what Qt buffers ahead of the reader bounded: a large page then
    // waits in the kernel, not in this process.
    socket->setReadBufferSize(ReadBufferBytes);
}

KivMfpClientTcp::~KivMfpClientTcp()
{
    delete socket;
}

QString KivMfpClientTcp::getDevicePath()
{
    return host;
}

bool KivMfpClientTcp::setClientExit(bool exit)
{
    clientExit = exit;
    return true;
}

qint64 KivMfpClientTcp::WriteData(const char *data, qint64 length)
{
    return socket->write(data, length);
}

bool KivMfpClientTcp::connectWithin(int timeoutMs)
{
    socket->close();
    if (clientExit) {
        KIVCOMM_LOG_WARN("connect to {}:{} not tried: the link is closing", host.toStdString(), quint16(port));
        return false;
    }
    // The device link never goes through a proxy, whatever the system says.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // An address is connected to at once, without a look-up: the socket is
    // then watched in slices until it can be written (connected or failed),
    // and Qt's own wait below, which returns at once, settles which.
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    while (socket->state() == QAbstractSocket::ConnectingState && socket->socketDescriptor() >= 0) {
        if (clientExit) {
            KIVCOMM_LOG_WARN("connect to {}:{} given up: the link is closing", host.toStdString(), quint16(port));
            socket->abort();
            return false;
        }
        if (deadline.hasExpired())
            break;
        pollfd writable{int(socket->socketDescriptor()), POLLOUT, 0};
        const int ready = ::poll(&writable, 1, int(qMin<qint64>(deadline.remainingTime() < 0 ? ExitCheckMs
                                                                                             : deadline.remainingTime(),
                                                                  ExitCheckMs)));
        if (ready > 0)
            break;
        if (ready < 0 && errno != EINTR)
            break;
    }
    const qint64 left = deadline.remainingTime();
    if (socket->waitForConnected(left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX))))
        return true;
    KIVCOMM_LOG_ERROR("connect to {}:{} failed: {}", host.toStdString(), quint16(port), socket->errorString().toStdString());
    socket->abort();
    return false;
}

bool KivMfpClientTcp::ConnectDevice()
{
    return connectWithin(connectTimeoutMs);
}

bool KivMfpClientTcp::Disconect()
{
    socket->close();
    return true;
}

bool KivMfpClientTcp::waitForReadyRead()
{
    return waitReadable(connectTimeoutMs);
}

bool KivMfpClientTcp::waitForSocketData(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    for (;;) {
        if (clientExit)
            return false;
        const qint64 left = deadline.remainingTime();
        const int slice = int(left < 0 ? ExitCheckMs : qMin<qint64>(left, ExitCheckMs));
        if (socket->waitForReadyRead(slice))
            return true;
        // Closed or failed: no data will come, however long the time left.
        if (socket->state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return false;
    }
}

bool KivMfpClientTcp::waitReadable(int timeoutMs)
{
    if (socket->bytesAvailable() > 0)
        return true;
    if (clientExit)
        return false;
    // A request still in Qt's write buffer goes out first, as Qt's own wait
    // would send it; one that the socket cannot take at once is left to that wait.
    if (socket->bytesToWrite() > 0)
        socket->flush();
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
        return waitForSocketData(timeoutMs);
    // The wait is on the socket itself and leaves the bytes there: Qt's
    // wait would take them into its read buffer, a copy of every byte into
    // memory it takes anew. A negative time-out waits for ever, as Qt's does.
    const int fd = int(socket->socketDescriptor());
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    for (;;) {
        if (clientExit)
            return false;
        pollfd readable{fd, POLLIN, 0};
        // remainingTime() is -1 for ever: a slice then too.
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(&readable, 1, int(left < 0 ? ExitCheckMs : qMin<qint64>(left, ExitCheckMs)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 && !deadline.hasExpired())
            continue;
        if (ready <= 0)
            return false;
        char probe;
        const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
            return true;
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (deadline.hasExpired())
                return false;
            continue;
        }
        // Closed or failed: Qt's own read notices it and updates the socket's state.
        socket->waitForReadyRead(0);
        return socket->bytesAvailable() > 0;
    }
}

QByteArray KivMfpClientTcp::ReadData(qint64 length)
{
    if (length < 1)
        return QByteArray();
    for (int waitsLeft = 3; waitsLeft > 0 && socket->bytesAvailable() < length && !clientExit; --waitsLeft) {
        if (!waitForSocketData(readWaitMs)) {
            KIVCOMM_LOG_WARN("tcp wait for data failed: {}", socket->errorString().toStdString());
            // A closed or broken socket will not bring more data.
            if (socket->state() != QAbstractSocket::ConnectedState)
                break;
        }
    }
    return socket->read(length);
}

void KivMfpClientTcp::setTimeOut(int first, int, int)
{
    connectTimeoutMs = first;
}

qint64 KivMfpClientTcp::ReadAvailable(char *data, qint64 maxLength, int waitMs)
{
    if (maxLength < 1)
        return 0;
    // Bytes the socket already holds are taken without waiting for them: a
    // device that sends small frames faster than they are read would
    // otherwise cost a wait and a look at the socket for every read.
    if (socket->bytesAvailable() == 0 && socket->bytesToWrite() == 0
        && socket->state() == QAbstractSocket::ConnectedState) {
        const qint64 n = receiveNow(data, maxLength);
        if (n > 0)
            return n;
    }
    if (!waitReadable(qMax(0, waitMs)))
        return 0;
    // What Qt has already taken off the socket comes first; after that the
    // bytes go straight into the caller's buffer.
    if (socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(data, maxLength);
        return n > 0 ? n : 0;
    }
    return qMax<qint64>(0, receiveNow(data, maxLength));
}

// One read straight from the socket that does not wait: the bytes read, 0 at
// the end of the stream, -1 when nothing is there yet or the read failed.
qint64 KivMfpClientTcp::receiveNow(char *data, qint64 maxLength)
{
    for (;;) {
        const ssize_t n = ::recv(int(socket->socketDescriptor()), data, size_t(maxLength), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}
