/*
 * Runs push scan's heartbeat connection. connectedToServer makes a blocking connect and, on
 * success, builds a tcpHeart. Its ticks call slotWriteHeartSocket, which writes one framed report.
 * Bytes from readyRead go through replyReader, and each complete reply emits sigHeartBack, which
 * clears the unanswered count. sigHeartBad or slotStopTcpHeart stops the ticks and disconnects.
 * The socket, heart and reader are replaced on every connectedToServer and freed in the
 * destructor.
 */
#include "thTcpHeart.h"

#include "KivMfpTcpHeartSendParam.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "kivmfpframe.h"
#include "tcpHeart.h"
#include "testSeam.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

namespace {
// Reply bytes are taken in pieces of this size, so one arrival never needs
// more memory than a piece and the reader's one reply.
constexpr qint64 kReadPieceBytes = 64 * 1024;
} // namespace

// The device port comes from testSeam, which falls back to kDefaultDevicePort. The tick starts at
// the protocol value.
thTcpHeart::thTcpHeart(const QString &ip, QObject *parent)
    : QObject(parent),
      deviceIp(ip),
      devicePort(testSeam::heartPort(kDefaultDevicePort)),
      mac(wekCommon::getMac()),
      hostName(wekCommon::getHostName()),
      tickMs(tcpHeart::kTickMs)
{
}

thTcpHeart::~thTcpHeart()
{
    KIV_LOG_DEBUG("del thTcpHeart");
    // The socket is detached before it is deleted, so its signals no longer reach this object
    // while it is torn down.
    if (socket) {
        socket->disconnect(this);
        delete socket;
    }
    delete heart;
}

void thTcpHeart::setPort(QString port)
{
    pushFilePort = port;
}

void thTcpHeart::setDevicePort(int port)
{
    // A port outside 1..65535 is ignored and the previous port stays.
    if (port > 0 && port <= 65535)
        devicePort = port;
}

void thTcpHeart::setTimingForTests(int connectWait, int tick)
{
    // A zero or negative value restores the protocol wait or tick.
    connectWaitMs = connectWait > 0 ? connectWait : kConnectWaitMs;
    tickMs = tick > 0 ? tick : tcpHeart::kTickMs;
}

void thTcpHeart::connectedToServer()
{
    KIV_LOG_INFO("connectedToServer ip {} port {}", deviceIp, devicePort);
    // A second connect replaces the earlier socket, detached first so its disconnected signal is
    // not forwarded.
    if (socket) {
        socket->disconnect(this);
        delete socket;
    }
    // The socket has no parent; this object deletes it here on the next connect or in the
    // destructor.
    socket = new QTcpSocket();
    // A fresh reader keeps bytes left over from an earlier connection out of this one.
    replyReader = tcpHeartReplyReader();
    connect(socket, &QTcpSocket::readyRead, this, &thTcpHeart::slotStatusReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &thTcpHeart::signalDisconnectedToServer);
    emit signalTcpHeartConToSer(0);

    socket->connectToHost(QHostAddress(deviceIp), quint16(devicePort), QIODevice::ReadWrite);
    // This blocks the heartbeat thread for up to connectWaitMs.
    if (!socket->waitForConnected(connectWaitMs)) {
        KIV_LOG_ERROR("connectedToServer fail ret");
        // The main window waits for the state to leave "connecting" after
        // hearing that the heartbeat does not work, so the 1 comes last.
        emit signalDisconnectedToServer();
        emit signalTcpHeartNotWork(false, true);
        emit signalTcpHeartConToSer(1);
        return;
    }
    emit signalTcpHeartConToSer(2);
    // The new heart is created on the thread running this slot, so its timer ticks there.
    // Connecting after the start is still in time, because the first timeout arrives only once
    // this thread's event loop runs again.
    delete heart;
    heart = new tcpHeart();
    heart->setTickMs(tickMs);
    heart->startHeartTimer();
    connect(heart, &tcpHeart::sigHeartReq, this, &thTcpHeart::slotWriteHeartSocket);
    connect(this, &thTcpHeart::sigHeartBack, heart, &tcpHeart::slotHeartBack);
    connect(heart, &tcpHeart::sigHeartBad, this, &thTcpHeart::slotHeartBad);
}

void thTcpHeart::slotStopTcpHeart()
{
    KIV_LOG_INFO("stop tcp heart");
    stopTicksAndDisconnect();
}

void thTcpHeart::slotHeartBad()
{
    KIV_LOG_WARN("tcp heart disconnet");
    stopTicksAndDisconnect();
    emit signalDisconnectedToServer();
    emit signalTcpHeartNotWork(false, true);
}

void thTcpHeart::stopTicksAndDisconnect()
{
    // Only stops and disconnects: the socket object stays until the next connect or the
    // destructor.
    if (heart)
        heart->stopHeartTimer();
    if (socket)
        socket->disconnectFromHost();
}

void thTcpHeart::slotWriteHeartSocket()
{
    KIV_LOG_DEBUG("cur th {} 发送一次心跳包", quintptr(QThread::currentThreadId()));
    // A failed write only emits the signal. The timer keeps running, so unanswered ticks still
    // lead to sigHeartBad.
    if (sendHeartData(hostName, mac) != 0) {
        KIV_LOG_DEBUG("发送心跳包失败");
        emit signalDisconnectedToServer();
    }
}

int thTcpHeart::sendHeartData(QString name, QString macAddress)
{
    KivMfpTcpHeartSendParam param(QStringLiteral("{}"));
    param.DeviceName = name;
    param.Mac = macAddress;
    param.PushFilePort = pushFilePort;
    const QString json = param.ToJson();
    KIV_LOG_INFO("send type: {} data is {}", kReportType, json);
    // This runs after logging; without a connection, nothing is framed.
    if (!socket)
        return -1;

    // Field by field, each its own write, as the device expects.
    bool firstField = true;
    // Each field goes through this sink. A zero or negative write makes it report failure, and
    // only the first field's failure is logged.
    const auto sink = [this, &firstField](const char *data, qint64 len) {
        const qint64 written = socket->write(data, len);
        if (written <= 0 && firstField)
            KIV_LOG_DEBUG("write fail");
        firstField = false;
        return written > 0;
    };
    QString error;
    if (!KivMfpFrameWriter::write(KivMfpMessage(KivMfpMsgType(kReportType), json), KivMfpFrame::Plain, sink, &error)) {
        KIV_LOG_WARN("tcp heart write failed: {}", error);
        return -1;
    }
    KIV_LOG_DEBUG("tcp heart write finish");
    return 0;
}

void thTcpHeart::slotStatusReadyRead()
{
    KIV_LOG_INFO("tcp heart get data");
    // This is emitted on every arrival, before and whether or not the bytes complete a reply.
    emit signalTcpHeartNotWork(true, false);
    if (!socket)
        return;
    // Only what has arrived is read; the loop ends with the socket's buffer.
    while (socket->bytesAvailable() > 0) {
        // This takes at most 64 KiB per pass. For example, 150 KiB available is read as 64, 64 and
        // 22 KiB.
        const QByteArray piece = socket->read(kReadPieceBytes);
        if (piece.isEmpty())
            break;
        const QVector<tcpHeartReplyReader::Reply> replies = replyReader.feed(piece);
        // Every reply counts as an answer; a bad trailer only skips the log of its JSON.
        for (const tcpHeartReplyReader::Reply &reply : replies) {
            if (reply.trailerOk)
                KIV_LOG_INFO("recv type: {} json is {}", reply.type, reply.json);
            KIV_LOG_INFO("tcp heart read finish");
            emit sigHeartBack();
        }
    }
}

void thTcpHeart::slotDisConnect()
{
    KIV_LOG_DEBUG("slotDisConnect");
}
