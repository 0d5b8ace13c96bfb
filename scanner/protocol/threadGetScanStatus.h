#ifndef THREADGETSCANSTATUS_H
#define THREADGETSCANSTATUS_H

#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <atomic>

class KivMfpClinet;
class KivMfpGetDeviceStateResult;
class QEventLoop;

// Polls the current device's state on a thread of its own, with a device
// client of its own, and reports each reading to the controller by queued
// signal. One loop per connection kind; in this program only the network
// loop is ever started.
class threadGetScanStatus : public QObject
{
    Q_OBJECT
public:
    // Pauses between two state requests.
    static constexpr int kNetPauseMs = 3000;
    static constexpr int kUsbPauseMs = 4000;
    // The library's longest wait for a state reply (its TCP reply time-out).
    static constexpr int kStateRequestTimeoutMs = 45000;
    // How long a caller waits for a running loop to confirm a stop: one state
    // request, one pause and a margin.
    static constexpr int kStopConfirmBoundMs = kStateRequestTimeoutMs + kNetPauseMs + 2000;

    threadGetScanStatus(const QString &devInfo, QObject *parent);
    ~threadGetScanStatus() override;

    // Targets the worker at a device. Only while no loop runs.
    void init(QString devInfo);
    // Waits in a local event loop; a stop request ends the wait early.
    void delayMSec(unsigned int ms);
    // Called on the emitting thread when a start is sent, so that a stop sent
    // after it, but delivered before it, is not undone by it.
    void noteStartRequest();
    // For the shut-down, from any thread: the exchange under way ends at once
    // (its client's exit flag), and so does every later one.
    void abortExchange();

signals:
    void startGetScanStatus(bool isConnet);
    void winUsbSendthScanStatus(KivMfpGetDeviceStateResult *kiv);
    void linuxUsbSendthScanStatus(bool isConnet);
    void netSendthScanStatus(KivMfpGetDeviceStateResult *kiv, bool isNetConenct);
    void sendStopThScanStatusResult(bool isOk);
    void linuxLibUsbthScanStatus(KivMfpGetDeviceStateResult *kiv, bool isNetConenct);

public slots:
    void queryScanStatus();
    void stopQueryDeviceStatus();

private:
    friend class threadGetScanStatusTestAccess;

    struct usbLoopTexts;

    void runLoopOfKind();
    void doNetThreadTask();
    void doWinUsbThreadTask();
    void doLinuxLibUsbThreadTask();
    void doUsbThreadTask(const usbLoopTexts &texts, void (threadGetScanStatus::*report)(KivMfpGetDeviceStateResult *, bool));
    void reportWinUsb(KivMfpGetDeviceStateResult *kiv, bool isConnet);
    void reportLinuxLibUsb(KivMfpGetDeviceStateResult *kiv, bool isConnet);
    void doLinuxUsbThreadTask();
    enum class startDecision { Run, Overtaken, AlreadyPolling, AfterRunningLoop };
    startDecision decideStart();
    bool takePendingStart();
    void releaseClient(KivMfpClinet *&client, const char *logText);
    // A client of the worker's device; its exchanges end at once after abortExchange.
    KivMfpClinet *newClient(QString &usbName, QString &address, int port);

    std::atomic<bool> bStopQuery{false};
    QMutex stopMutex;
    QString strDevInfo;
    QString strConnectType;
    QString strIp;
    QString strUsbName;
    int iSafeDevice = 0;
    QString strDeviceName;
    KivMfpClinet *usbClient = nullptr;
    bool bCheckMachineState = true;
    int iDeviceType = 0;
    KivMfpClinet *netClient = nullptr;
    QStringList listOptions;

    // Guarded by stopMutex: the clients' pointers (as abortExchange reads
    // them), whether the exchanges were aborted, the pause under way (ended by a stop request),
    // the stop count and the stop count seen by each start still on its way.
    QEventLoop *pauseLoop = nullptr;
    quint64 stopCount = 0;
    QQueue<quint64> startTickets;
    // Written on the status thread: a loop runs; a start arrived while it
    // was ending (cleared by a stop request).
    std::atomic<bool> bLoopRunning{false};
    bool bStartPending = false;
    bool bAborted = false;
};

#endif // THREADGETSCANSTATUS_H
