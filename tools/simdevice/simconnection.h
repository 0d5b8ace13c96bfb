#ifndef KIVSIM_SIMCONNECTION_H
#define KIVSIM_SIMCONNECTION_H

#include "simframedecoder.h"
#include "simoutput.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>

class QTcpSocket;

namespace kivsim {

class SimDeviceCore;

// One client connection on the device thread: reassembles request frames,
// logs them, asks the handlers (or the script) for the answer, applies a
// fault when one is due and writes the answer, streaming file parts with
// back-pressure so that memory stays flat however large the file.
class SimConnection : public QObject
{
    Q_OBJECT
public:
    SimConnection(QTcpSocket *socket, int id, std::shared_ptr<SimDeviceCore> core,
                  QObject *parent = nullptr);

    int id() const { return m_id; }
    void abort();

signals:
    void finished(kivsim::SimConnection *connection);

private:
    void onReadyRead();
    void onBytesWritten();
    void onDisconnected();
    void onIdleTimeout();
    void handle(SimReceivedFrame frame);
    void enqueue(SimResponse response);
    void pump();
    void pumpItems();
    void schedulePump();
    void send(const QByteArray &bytes);

    static constexpr qint64 kChunkBytes = 256 * 1024;
    static constexpr int kItemsPerPump = 512;

    QTcpSocket *m_socket;
    int m_id;
    std::shared_ptr<SimDeviceCore> m_core;
    SimFrameDecoder m_decoder;
    std::deque<SimOutputItem> m_queue;
    QTimer m_delay;
    QTimer m_idle;
    bool m_closing = false;
    bool m_pumpScheduled = false;
    bool m_pumping = false;
    bool m_finished = false;
};

} // namespace kivsim

#endif
