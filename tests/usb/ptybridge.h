#ifndef PTYBRIDGE_H
#define PTYBRIDGE_H

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

// A pseudo-terminal in raw mode standing in for a printer-class device node,
// with a thread that copies bytes both ways between the terminal's master
// side and a TCP connection to a device on 127.0.0.1. The thread stops when
// asked, when either side closes, or after a fixed time.
class PtyBridge
{
public:
    PtyBridge() = default;
    ~PtyBridge();
    PtyBridge(const PtyBridge &) = delete;
    PtyBridge &operator=(const PtyBridge &) = delete;

    // Opens the terminal pair; the slave side is what the client opens.
    bool open();
    QString slavePath() const { return slavePath_; }
    // Connects to 127.0.0.1:port and starts copying.
    bool start(quint16 port);
    void stop();
    bool running() const { return running_; }

    static constexpr int MaxRunMs = 120000;

private:
    void run();

    int master_ = -1;
    int slaveKeep_ = -1; // keeps the terminal up while the client reopens it
    int socket_ = -1;
    QString slavePath_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

#endif // PTYBRIDGE_H
