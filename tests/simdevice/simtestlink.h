#ifndef KIVSIM_SIMTESTLINK_H
#define KIVSIM_SIMTESTLINK_H

#include "simframedecoder.h"

#include <QTcpSocket>

// A minimal blocking peer for the device's self-tests: writes request frames
// and reads reply frames with the device's own decoder.
class SimTestLink
{
public:
    bool connectTo(quint16 port);
    void send(quint16 type, const QByteArray &json, quint16 encoding = 0);
    void sendRaw(const QByteArray &bytes);
    // The next frame, or a frame with error "timeout" / "closed".
    kivsim::SimReceivedFrame read(int timeoutMs = 3000);
    // Waits until the device closes the link; true when it did.
    bool waitClosed(int timeoutMs = 3000);
    qint64 bytesRead() const { return m_bytesRead; }

private:
    QTcpSocket m_socket;
    kivsim::SimFrameDecoder m_decoder;
    qint64 m_bytesRead = 0;
};

#endif
