#include "simpushclient.h"

#include "simframe.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>

namespace kivsim {

namespace {

constexpr int kWaitMs = 30000;
constexpr qint64 kChunkBytes = 256 * 1024;
constexpr qint64 kHighWaterBytes = 1024 * 1024;
constexpr int kMaxPieceDelayMs = 10000;

QByteArray paddedJson(const SimPushPlan &plan)
{
    QByteArray json = plan.json;
    if (plan.jsonPadTo > json.size())
        json.append(QByteArray(plan.jsonPadTo - json.size(), ' '));
    return json;
}

qint64 fileLength(const SimPushPlan &plan)
{
    return plan.filePath.isEmpty() ? plan.data.size() : QFileInfo(plan.filePath).size();
}

// Header and JSON; empty when the plan cannot be framed.
QByteArray head(const SimPushPlan &plan)
{
    const QByteArray json = paddedJson(plan);
    const qint64 total = plan.totalOverride >= 0 ? plan.totalOverride
                                                 : simframe::kOverhead + qint64(json.size()) + fileLength(plan);
    if (json.size() > simframe::kMaxJsonLength || total > qint64(0xFFFFFFFFu) || plan.magic.size() != 2)
        return QByteArray();
    QByteArray out = simframe::header(quint32(total), plan.type, plan.encoding, quint16(json.size()));
    out.replace(0, 2, plan.magic);
    return out + json;
}

QByteArray tail(const SimPushPlan &plan)
{
    return (plan.trailer ? simframe::trailer() : QByteArray()) + plan.surplus;
}

// The frame's bytes in order: head, file (from memory or disk), tail.
class FrameSource
{
public:
    explicit FrameSource(const SimPushPlan &plan) : m_plan(plan), m_head(head(plan)), m_tail(tail(plan))
    {
        m_fileLeft = fileLength(plan);
    }

    bool open(QString *error)
    {
        if (m_head.isEmpty()) {
            *error = QStringLiteral("the plan cannot be framed");
            return false;
        }
        if (!m_plan.filePath.isEmpty()) {
            m_disk.setFileName(m_plan.filePath);
            if (!m_disk.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("cannot read ") + m_plan.filePath;
                return false;
            }
        }
        return true;
    }

    bool atEnd() const { return m_headPos >= m_head.size() && m_fileLeft == 0 && m_tailPos >= m_tail.size(); }

    QByteArray read(qint64 max)
    {
        QByteArray out;
        while (out.size() < max && !atEnd()) {
            const qint64 want = max - out.size();
            if (m_headPos < m_head.size()) {
                const int n = int(qMin<qint64>(want, m_head.size() - m_headPos));
                out += m_head.mid(m_headPos, n);
                m_headPos += n;
            } else if (m_fileLeft > 0) {
                const qint64 n = qMin(want, m_fileLeft);
                const QByteArray piece = m_plan.filePath.isEmpty()
                                             ? m_plan.data.mid(int(m_plan.data.size() - m_fileLeft), int(n))
                                             : m_disk.read(n);
                if (piece.isEmpty())
                    return QByteArray(); // the file shrank under us
                out += piece;
                m_fileLeft -= piece.size();
            } else {
                const int n = int(qMin<qint64>(want, m_tail.size() - m_tailPos));
                out += m_tail.mid(m_tailPos, n);
                m_tailPos += n;
            }
        }
        return out;
    }

private:
    const SimPushPlan &m_plan;
    QByteArray m_head;
    QByteArray m_tail;
    QFile m_disk;
    int m_headPos = 0;
    qint64 m_fileLeft = 0;
    int m_tailPos = 0;
};

qint64 nextPieceSize(const SimPushPlan &plan, int index)
{
    if (plan.pieces.isEmpty())
        return kChunkBytes;
    return qMax(1, plan.pieces.at(qMin(index, plan.pieces.size() - 1)));
}

bool drain(QTcpSocket &socket, qint64 highWater, SimPushResult *r)
{
    while (socket.bytesToWrite() > highWater) {
        if (!socket.waitForBytesWritten(kWaitMs)) {
            r->error = QStringLiteral("write stalled: ") + socket.errorString();
            return false;
        }
    }
    return true;
}

void pushFrame(const SimPushPlan &plan, SimPushResult *r)
{
    FrameSource source(plan);
    if (!source.open(&r->error))
        return;
    QTcpSocket socket;
    if (!socket.bind(plan.source, 0)) {
        r->error = QStringLiteral("cannot bind ") + plan.source.toString();
        return;
    }
    socket.connectToHost(plan.target, plan.port);
    if (!socket.waitForConnected(kWaitMs)) {
        r->error = QStringLiteral("cannot connect: ") + socket.errorString();
        return;
    }
    r->connected = true;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    bool failed = false;
    for (int piece = 0; !source.atEnd() && !failed; ++piece) {
        qint64 size = nextPieceSize(plan, piece);
        if (plan.stopAfterBytes >= 0)
            size = qMin(size, plan.stopAfterBytes - r->bytesSent);
        if (size <= 0)
            break;
        const QByteArray chunk = source.read(size);
        if (chunk.isEmpty() || socket.write(chunk) != chunk.size()) {
            r->error = QStringLiteral("write failed: ") + socket.errorString();
            failed = true;
            break;
        }
        r->bytesSent += chunk.size();
        if (plan.pieces.isEmpty()) {
            failed = !drain(socket, kHighWaterBytes, r);
        } else {
            // Each piece leaves on its own and the receiver sees it alone.
            failed = !drain(socket, 0, r);
            if (!failed && plan.pieceDelayMs > 0)
                QThread::msleep(ulong(qMin(plan.pieceDelayMs, kMaxPieceDelayMs)));
        }
    }
    if (!failed && drain(socket, 0, r))
        r->complete = source.atEnd();
    if (plan.holdOpenMs > 0 && socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForDisconnected(qMin(plan.holdOpenMs, kWaitMs));
    r->peerClosed = socket.state() != QAbstractSocket::ConnectedState
                    || socket.error() == QAbstractSocket::RemoteHostClosedError;
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(kWaitMs);
}

} // namespace

QByteArray SimPushPlan::fileNameJson(const QString &name)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("FileName"), name}}).toJson(QJsonDocument::Compact);
}

SimPushClient::SimPushClient() = default;
SimPushClient::~SimPushClient() = default;

bool SimPushClient::isLoopback(const QHostAddress &address)
{
    return address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol;
}

bool SimPushClient::start(const SimPushPlan &plan)
{
    // The simulated device pushes only inside this machine.
    if (!isLoopback(plan.target) || !isLoopback(plan.source) || plan.port == 0)
        return false;
    return m_job.start([plan](SimPushResult *r) { pushFrame(plan, r); });
}

bool SimPushClient::isFinished() const
{
    return m_job.isFinished();
}

bool SimPushClient::wait(int timeoutMs)
{
    return m_job.wait(qMax(0, timeoutMs));
}

SimPushResult SimPushClient::result() const
{
    return m_job.result();
}

QByteArray SimPushClient::frameBytes(const SimPushPlan &plan)
{
    const QByteArray h = head(plan);
    if (h.isEmpty())
        return h;
    QByteArray file = plan.data;
    if (!plan.filePath.isEmpty()) {
        QFile f(plan.filePath);
        file = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return h + file + tail(plan);
}

} // namespace kivsim
