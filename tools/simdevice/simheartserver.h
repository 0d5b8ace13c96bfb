#ifndef KIVSIM_SIMHEARTSERVER_H
#define KIVSIM_SIMHEARTSERVER_H

#include "simheart.h"

#include <QVector>
#include <functional>
#include <memory>

class QThread;

namespace kivsim {

class SimHeartListener;
class SimHeartState;

// The device's heartbeat server on 127.0.0.1, on a port of its own that the
// system picks. It records every report (with its raw bytes and the time
// since the connection was accepted) and answers each one as told. Runs on a
// thread of its own; every method is thread-safe.
//
//   SimHeartServer heart;
//   heart.start();                       // heart.port()
//   heart.setReply(SimHeartReply::silence());
//   heart.waitForReports(4, 30000);
//   heart.reports()[0].pushFilePort();
class SimHeartServer
{
public:
    SimHeartServer();
    ~SimHeartServer();
    SimHeartServer(const SimHeartServer &) = delete;
    SimHeartServer &operator=(const SimHeartServer &) = delete;

    bool start();
    void stop();
    quint16 port() const { return m_port; }

    // The answer to every report from now on (default: a plain "{}" reply).
    void setReply(const SimHeartReply &reply);
    // One-shot answers, used in order before the standing one.
    void queueReply(const SimHeartReply &reply);

    QVector<SimHeartReport> reports() const;
    int reportCount() const;
    bool waitForReports(int count, int timeoutMs) const;
    // "PushFilePort" of the latest report; empty before any.
    QString lastPushFilePort() const;
    int acceptedConnections() const;
    int openConnections() const;
    // Called on the server's thread for every report.
    void setReportSink(std::function<void(const SimHeartReport &)> sink);

private:
    std::shared_ptr<SimHeartState> m_state;
    QThread *m_thread = nullptr;
    SimHeartListener *m_listener = nullptr;
    quint16 m_port = 0;
};

} // namespace kivsim

#endif
