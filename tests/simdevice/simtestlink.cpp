/*
 * A blocking test client for the simulated device. It connects over loopback TCP, writes frames
 * built by the device's own encoder, and reads replies by feeding whatever arrives into the
 * device's decoder until a whole frame is ready. Reads and close waits run against deadlines, so a
 * silent device yields a "timeout" or "closed" frame instead of hanging.
 */
#include "simtestlink.h"

#include "simframe.h"

#include <QElapsedTimer>
#include <QHostAddress>

bool SimTestLink::connectTo(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(3000);
}

void SimTestLink::send(quint16 type, const QByteArray &json, quint16 encoding)
{
    sendRaw(kivsim::simframe::encode(type, encoding, json));
}

void SimTestLink::sendRaw(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(3000);
}

kivsim::SimReceivedFrame SimTestLink::read(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_decoder.hasFrame()) {
        const qint64 left = timeoutMs - timer.elapsed();
        // It waits only when the decoder has no frame and the socket holds nothing. left is at
        // least 1, so an almost spent deadline still waits briefly. Whether the socket is still
        // connected decides between "timeout" and "closed".
        if (m_socket.bytesAvailable() == 0 && (left <= 0 || !m_socket.waitForReadyRead(int(qMax<qint64>(left, 1))))) {
            kivsim::SimReceivedFrame f;
            f.error = m_socket.state() == QAbstractSocket::ConnectedState ? QStringLiteral("timeout")
                                                                           : QStringLiteral("closed");
            return f;
        }
        const QByteArray data = m_socket.readAll();
        m_bytesRead += data.size();
        m_decoder.feed(data);
    }
    return m_decoder.takeFrame();
}

bool SimTestLink::waitClosed(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs) {
        // Data sent while the device closes is read and thrown away, so the socket can reach the
        // closed state.
        if (m_socket.waitForReadyRead(int(timeoutMs - timer.elapsed())))
            m_socket.readAll();
        else if (m_socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    return m_socket.state() != QAbstractSocket::ConnectedState;
}
