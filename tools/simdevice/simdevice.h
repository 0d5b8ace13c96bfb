#ifndef KIVSIM_SIMDEVICE_H
#define KIVSIM_SIMDEVICE_H

#include "simreceivedframe.h"
#include "simscantask.h"
#include "simscript.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QVector>
#include <functional>
#include <memory>

class QThread;

namespace kivsim {

class SimDeviceCore;
class SimServer;

// A simulated device on 127.0.0.1 for tests and benchmarks. It answers on its
// own thread with its own event loop, so a test may block in the library's
// synchronous calls while the device replies. Every method is thread-safe;
// configuration applies to requests that arrive afterwards.
class SimDevice
{
public:
    SimDevice();
    ~SimDevice();
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    // Listens on 127.0.0.1 at a port the system picks; false when it cannot.
    bool start();
    // Listens on a loopback address (127.0.0.0/8 only) and port (0: any).
    bool start(const QHostAddress &address, quint16 port);
    void stop();
    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }

    // Replies: encoding -1 mirrors each request's encoding (the default).
    void setReplyEncoding(int encoding);
    void setReplyEncoding(quint16 requestType, int encoding);
    // Fields merged over the default reply of a request type (config, state,
    // print start, copy, scan start, end, continue, cancel).
    void setReplyFields(quint16 requestType, const QJsonObject &fields);
    // One-shot answers, used in order before the device's own answers.
    void queueResponse(quint16 requestType, const SimScriptedResponse &response);

    // Misbehaviour.
    void addFault(const SimFaultRule &rule);
    void addFault(quint16 requestType, SimFault fault, int times = 1, int skip = 0);
    void clearFaults();
    void setNoiseBytes(const QByteArray &noise);

    // Tasks.
    void setScanScript(const SimScanScript &script);
    SimScanStatus scanStatus() const;
    void setPrintSteps(const QVector<SimTaskStep> &steps);

    // What the device received.
    QVector<SimReceivedFrame> receivedFrames() const;
    QVector<SimReceivedFrame> receivedFrames(quint16 type) const;
    int receivedCount(quint16 type = simtype::kAnyType) const;
    bool waitForFrames(quint16 type, int count, int timeoutMs) const;
    void clearLog();
    // Called on the device thread for every frame received.
    void setFrameSink(std::function<void(const SimReceivedFrame &)> sink);

    int acceptedConnections() const;
    int openConnections() const;
    // Connections silent for this long are closed (default 300 s).
    void setIdleTimeoutMs(int ms);

private:
    std::shared_ptr<SimDeviceCore> m_core;
    QThread *m_thread = nullptr;
    SimServer *m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace kivsim

#endif
