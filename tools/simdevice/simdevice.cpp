/*
 * Wraps a shared device core and a server object that runs on a dedicated thread. start creates
 * that thread, moves the server onto it and calls the server's listen there with a blocking queued
 * call, so the bound port is known when start returns. A returned port of 0 counts as failure and
 * tears everything down again. stop asks the server to shut down on its own thread, ends the
 * thread and deletes both objects. Every configuration and log method forwards to the core, which
 * both the caller's thread and the device thread share.
 */
#include "simdevice.h"

#include "simdevicecore.h"
#include "simserver.h"

#include <QMetaObject>
#include <QThread>

namespace kivsim {

SimDevice::SimDevice() : m_core(std::make_shared<SimDeviceCore>()) {}

SimDevice::~SimDevice()
{
    stop();
}

bool SimDevice::start()
{
    return start(QHostAddress(QHostAddress::LocalHost), 0);
}

bool SimDevice::start(const QHostAddress &address, quint16 listenPort)
{
    // Only IPv4 loopback addresses pass: ::1 or a LAN address returns false before any thread is
    // created.
    if (address.protocol() != QAbstractSocket::IPv4Protocol || !address.isLoopback())
        return false;
    // A second start never binds again, even with another address or port; it only reports whether
    // the device is listening.
    if (m_thread)
        return m_port != 0;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("kiv-simdevice"));
    m_server = new SimServer(m_core);
    m_server->moveToThread(m_thread);
    m_thread->start();
    quint16 port = 0;
    // The blocking queued call runs listen on the device thread and waits for its result, so the
    // server's sockets belong to that thread. Calling start from the device thread itself would
    // deadlock.
    QMetaObject::invokeMethod(m_server, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, port),
                              Q_ARG(QString, address.toString()), Q_ARG(quint16, listenPort));
    m_port = port;
    // A failed listen still leaves a running thread behind; stop removes it and resets the state,
    // so a later start begins afresh.
    if (m_port == 0)
        stop();
    return m_port != 0;
}

void SimDevice::stop()
{
    if (!m_thread)
        return;
    // shutdown must run while the thread's event loop is still alive, so it comes before quit; the
    // caller waits until shutdown has finished.
    QMetaObject::invokeMethod(m_server, "shutdown", Qt::BlockingQueuedConnection);
    m_thread->quit();
    // The wait is capped at 10 s.
    m_thread->wait(10000);
    delete m_server; // its thread has ended; nothing else touches it
    delete m_thread;
    m_server = nullptr;
    m_thread = nullptr;
    m_port = 0;
}

void SimDevice::setReplyEncoding(int encoding) { m_core->setReplyEncoding(encoding); }
void SimDevice::setReplyEncoding(quint16 requestType, int encoding) { m_core->setReplyEncoding(requestType, encoding); }
void SimDevice::setReplyFields(quint16 requestType, const QJsonObject &fields) { m_core->setReplyFields(requestType, fields); }
void SimDevice::queueResponse(quint16 requestType, const SimScriptedResponse &response) { m_core->queueResponse(requestType, response); }

void SimDevice::addFault(const SimFaultRule &rule) { m_core->addFault(rule); }

// With this rule, skip matching requests pass without a fault before it applies, and it then
// applies to times requests. A times of 0 or less never expires (see takeFault).
void SimDevice::addFault(quint16 requestType, SimFault fault, int times, int skip)
{
    SimFaultRule rule;
    rule.requestType = requestType;
    rule.fault = fault;
    rule.times = times;
    rule.skip = skip;
    m_core->addFault(rule);
}

void SimDevice::clearFaults() { m_core->clearFaults(); }
void SimDevice::setNoiseBytes(const QByteArray &noise) { m_core->setNoiseBytes(noise); }
void SimDevice::setScanScript(const SimScanScript &script) { m_core->setScanScript(script); }
SimScanStatus SimDevice::scanStatus() const { return m_core->scanStatus(); }
void SimDevice::setPrintSteps(const QVector<SimTaskStep> &steps) { m_core->setPrintSteps(steps); }

QVector<SimReceivedFrame> SimDevice::receivedFrames() const { return m_core->log().frames(); }
QVector<SimReceivedFrame> SimDevice::receivedFrames(quint16 type) const { return m_core->log().frames(type); }
int SimDevice::receivedCount(quint16 type) const { return m_core->log().count(type); }
bool SimDevice::waitForFrames(quint16 type, int count, int timeoutMs) const { return m_core->log().waitFor(type, count, timeoutMs); }
void SimDevice::clearLog() { m_core->log().clear(); }
void SimDevice::setFrameSink(std::function<void(const SimReceivedFrame &)> sink) { m_core->log().setSink(std::move(sink)); }

// Both counts read 0 when the device is not running, because stop clears m_server.
int SimDevice::acceptedConnections() const { return m_server ? m_server->acceptedConnections() : 0; }
int SimDevice::openConnections() const { return m_server ? m_server->openConnections() : 0; }
void SimDevice::setIdleTimeoutMs(int ms) { m_core->setIdleTimeoutMs(ms); }

} // namespace kivsim
