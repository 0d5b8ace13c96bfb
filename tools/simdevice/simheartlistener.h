#ifndef KIVSIM_SIMHEARTLISTENER_H
#define KIVSIM_SIMHEARTLISTENER_H

#include "simframedecoder.h"
#include "simheart.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QVector>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace kivsim {

// Reports and reply settings shared by the caller's thread and the heartbeat
// server's thread, behind one lock held only for short copies.
class SimHeartState
{
public:
    using Sink = std::function<void(const SimHeartReport &)>;
    static constexpr int kMaxReports = 100000;
    static constexpr int kMaxQueuedReplies = 1000;

    void setReply(const SimHeartReply &reply);
    void queueReply(const SimHeartReply &reply);
    SimHeartReply nextReply();

    void record(SimHeartReport report);
    QVector<SimHeartReport> reports() const;
    int count() const;
    bool waitFor(int count, int timeoutMs) const;
    void setSink(Sink sink);

private:
    mutable QMutex m_mutex;
    mutable QWaitCondition m_arrived;
    SimHeartReply m_reply;
    QQueue<SimHeartReply> m_queued;
    QVector<SimHeartReport> m_reports;
    quint64 m_nextSequence = 1;
    Sink m_sink;
};

// One heartbeat connection on the server's thread.
class SimHeartLink : public QObject
{
    Q_OBJECT
public:
    SimHeartLink(QTcpSocket *socket, int id, std::shared_ptr<SimHeartState> state, QObject *parent);
    void abort();

signals:
    void finished(kivsim::SimHeartLink *link);

private:
    void onReadyRead();
    void answer(const SimHeartReply &reply);
    void end();

    // A report is a few hundred bytes; more than this without a frame is junk.
    static constexpr int kMaxPendingBytes = 256 * 1024;
    static constexpr qint64 kMaxFrameBytes = 1024 * 1024;

    QTcpSocket *m_socket;
    int m_id;
    std::shared_ptr<SimHeartState> m_state;
    SimFrameDecoder m_decoder{kMaxFrameBytes, 0};
    QByteArray m_pending;
    QElapsedTimer m_sinceAccept;
    bool m_ended = false;
};

// The listening socket on the server's thread: 127.0.0.1 only.
class SimHeartListener : public QObject
{
    Q_OBJECT
public:
    explicit SimHeartListener(std::shared_ptr<SimHeartState> state);

    Q_INVOKABLE quint16 listen();
    Q_INVOKABLE void shutdown();

    int acceptedConnections() const { return m_accepted.load(); }
    int openConnections() const { return m_open.load(); }

    static constexpr int kMaxConnections = 16;

private:
    void onNewConnection();
    void onFinished(kivsim::SimHeartLink *link);

    std::shared_ptr<SimHeartState> m_state;
    QTcpServer *m_server = nullptr;
    QSet<SimHeartLink *> m_links;
    int m_nextId = 1;
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_open{0};
};

} // namespace kivsim

#endif
