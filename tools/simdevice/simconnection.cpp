#include "simconnection.h"

#include "simdevicecore.h"
#include "simfaults.h"
#include "simhandlers.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <cerrno>
#include <sys/socket.h>

namespace kivsim {

SimConnection::SimConnection(QTcpSocket *socket, int id, std::shared_ptr<SimDeviceCore> core,
                             QObject *parent)
    : QObject(parent), m_socket(socket), m_id(id), m_core(std::move(core))
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_delay.setSingleShot(true);
    m_delay.setTimerType(Qt::PreciseTimer);
    m_idle.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &SimConnection::pump);
    connect(&m_idle, &QTimer::timeout, this, &SimConnection::onIdleTimeout);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &SimConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &SimConnection::onDisconnected);
    m_idle.start(m_core->idleTimeoutMs());
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &SimConnection::onReadyRead);
}

void SimConnection::abort()
{
    m_queue.clear();
    m_closing = true;
    m_socket->abort();
    onDisconnected();
}

void SimConnection::onReadyRead()
{
    const QByteArray data = m_socket->readAll();
    m_idle.start(m_core->idleTimeoutMs());
    if (m_closing)
        return; // once closing, requests are no longer answered
    m_decoder.feed(data);
    // Bounded: each frame took at least 14 of the bytes just fed.
    for (int i = 0; m_decoder.hasFrame() && i <= data.size() / 14 + 1; ++i)
        handle(m_decoder.takeFrame());
    if (m_decoder.isFatal()) {
        SimReceivedFrame note;
        note.connectionId = m_id;
        note.error = m_decoder.fatalError();
        m_core->log().append(note);
        abort();
    }
}

void SimConnection::handle(SimReceivedFrame frame)
{
    frame.connectionId = m_id;
    m_core->log().append(frame);
    if (!frame.isValid())
        return; // a device drops a broken frame without answering

    SimRequest request;
    request.body = QJsonDocument::fromJson(frame.json).object();
    request.frame = std::move(frame);
    const quint16 type = request.type();

    SimFaultRule rule;
    const bool faulty = m_core->takeFault(type, &rule);
    SimResponse response;
    SimScriptedResponse script;
    if (faulty && rule.fault == SimFault::CloseWithoutReply)
        response.closeAfter = true;
    else if (m_core->takeScriptedResponse(type, &script))
        response = simhandlers::scripted(request, *m_core, script);
    else
        response = simhandlers::respond(request, *m_core);

    if (faulty)
        SimFaults::apply(rule, type, m_core->replyEncodingFor(type, request.frame.encoding),
                         m_core->noiseBytes(), response);
    enqueue(std::move(response));
}

void SimConnection::enqueue(SimResponse response)
{
    for (SimOutputItem &item : response.items)
        m_queue.push_back(std::move(item));
    if (response.closeAfter)
        m_queue.push_back(SimOutputItem::ofClose());
    pump();
}

void SimConnection::schedulePump()
{
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_pumpScheduled = false;
        pump();
    });
}

void SimConnection::pump()
{
    // flush() may emit bytesWritten synchronously, which calls back here.
    if (m_pumping || m_delay.isActive() || m_finished)
        return;
    m_pumping = true;
    pumpItems();
    m_pumping = false;
    if (!m_queue.empty() && !m_finished && !m_delay.isActive() && m_socket->bytesToWrite() == 0)
        schedulePump();
}

void SimConnection::pumpItems()
{
    for (int i = 0; i < kItemsPerPump && !m_queue.empty(); ++i) {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            m_queue.clear();
            return;
        }
        // What Qt still holds goes out first (bytesWritten resumes), so
        // that its buffer holds at most the rest of one write and the
        // bytes after it go straight to the socket again.
        if (m_socket->bytesToWrite() > 0)
            return;
        SimOutputItem &item = m_queue.front();
        switch (item.kind) {
        case SimOutputItem::Kind::Bytes: {
            const QByteArray bytes = std::move(item.bytes);
            m_queue.pop_front();
            send(bytes);
            break;
        }
        case SimOutputItem::Kind::Stream: {
            const std::shared_ptr<SimByteStream> stream = item.stream;
            const QByteArray chunk = stream->read(kChunkBytes);
            if (chunk.isEmpty() && !stream->atEnd()) {
                abort(); // the file could not be read: the frame cannot be completed
                return;
            }
            if (stream->atEnd())
                m_queue.pop_front();
            send(chunk);
            break;
        }
        case SimOutputItem::Kind::Delay:
            m_delay.start(item.delayMs);
            m_queue.pop_front();
            return;
        case SimOutputItem::Kind::Close:
            m_queue.clear();
            m_closing = true;
            m_socket->disconnectFromHost(); // sends what is pending first
            return;
        }
    }
}

void SimConnection::send(const QByteArray &bytes)
{
    // While Qt holds nothing unsent, the bytes go straight to the socket:
    // Qt's write buffer would copy each of them once more. What the socket
    // cannot take now goes through Qt, which sends it as the peer reads.
    qint64 sent = 0;
    if (m_socket->bytesToWrite() == 0) {
        const int fd = int(m_socket->socketDescriptor());
        while (fd >= 0 && sent < bytes.size()) {
            const ssize_t n =
                ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // full for now; a broken link is Qt's to notice
            sent += n;
        }
        if (sent > 0)
            m_idle.start(m_core->idleTimeoutMs());
    }
    if (sent < bytes.size()) {
        m_socket->write(sent == 0 ? bytes : bytes.mid(int(sent)));
        m_socket->flush();
    }
}

void SimConnection::onBytesWritten()
{
    m_idle.start(m_core->idleTimeoutMs());
    pump();
}

void SimConnection::onIdleTimeout()
{
    if (m_queue.empty())
        abort();
    else
        m_idle.start(m_core->idleTimeoutMs());
}

void SimConnection::onDisconnected()
{
    if (m_finished)
        return;
    m_finished = true;
    m_delay.stop();
    m_idle.stop();
    m_queue.clear();
    emit finished(this);
}

} // namespace kivsim
