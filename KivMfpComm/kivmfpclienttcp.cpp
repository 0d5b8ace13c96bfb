#include "kivmfpclienttcp.h"

#include "kivcommlog.h"

#include <QNetworkProxy>
#include <QTcpSocket>

namespace {
constexpr qint64 ReadBufferBytes = 4 * 1024 * 1024;
}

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

bool KivMfpClientTcp::setClientExit(bool)
{
    return true;
}

qint64 KivMfpClientTcp::WriteData(const char *data, qint64 length)
{
    return socket->write(data, length);
}

bool KivMfpClientTcp::connectWithin(int timeoutMs)
{
    socket->close();
    // The device link never goes through a proxy, whatever the system says.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (socket->waitForConnected(timeoutMs))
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
    return socket->bytesAvailable() > 0 || socket->waitForReadyRead(connectTimeoutMs);
}

QByteArray KivMfpClientTcp::ReadData(qint64 length)
{
    if (length < 1)
        return QByteArray();
    for (int waitsLeft = 3; waitsLeft > 0 && socket->bytesAvailable() < length; --waitsLeft) {
        if (!socket->waitForReadyRead(readWaitMs)) {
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
    if (socket->bytesAvailable() <= 0 && !socket->waitForReadyRead(qMax(0, waitMs)))
        return 0;
    const qint64 n = socket->read(data, maxLength);
    return n > 0 ? n : 0;
}
