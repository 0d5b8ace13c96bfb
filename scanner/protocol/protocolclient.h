#ifndef PROTOCOLCLIENT_H
#define PROTOCOLCLIENT_H

#include "kivScannerParam.h"
#include "reportsInFlight.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

class KivMfpClinet;
class KivMfpGetDeviceStateResult;
class KivMfpGetFileResult;
class KivMfpScanStartParam;
class KivMfpBaseResult;
class QEventLoop;
class QThread;
class QTimer;
class clientLinkThread;
class threadGetScanFile;
class threadGetScanStatus;
class tiffCovert;

// The controller's own texts in the user's language, chosen once when the
// controller is built.
struct stProtocolLanguageShow
{
    QString strRun;
    QString strDisconnect;
    QString strGetStatusFail;
    QString strConnectFail;
    QString strNone;
    QString strFeederJam;
    QString strContinueNeedPlaten;
    QString strScanTimeout;
    QString strCheckDevice;
    QString strTaskCanceled;
    QString strErrCode;
    QString strInfo;
    QString strGlassHint;
    QString strFeederHint;
    QString strPrinterHint;
    QString strNotConnected;
    QString strAllBlankHint;
    QString strOutputFolderFail;
    QString strPagesStored;
    QString strNoPageStored;
};

// The program's one controller of the current device: what is known of it
// (connection kind, address, name, family), the status polling that watches
// it, the first contact that identifies it, and the scan, cancel and USB
// tasks. It lives on the UI thread; blocking device calls of its own run on
// its link thread while the caller waits in a local event loop.
//
// Defined by concern: protocolclient.cpp (life cycle and wiring),
// protocolclient_family.cpp, protocolclient_status.cpp (polling and first
// contact), protocolclient_texts.cpp, protocolclient_scan.cpp,
// protocolclient_convert.cpp, protocolclient_cancel.cpp, protocolclient_usb.cpp.
class protocolClient : public QObject
{
    Q_OBJECT
public:
    // The one controller; built by the first call, later arguments are ignored
    // (a caller that changes the device calls init).
    static protocolClient *getInstance(const QString &devInfo);
    // The same, telling whether this call built it (and so with devInfo).
    static protocolClient *getInstance(const QString &devInfo, bool *builtNow);

    protocolClient(const QString &devInfo, QObject *parent);
    explicit protocolClient(QObject *parent);
    ~protocolClient() override;

    // Re-targets the controller; polling must be stopped first.
    void init(QString devInfo);
    void checkIsWzMode();
    void setTestMode(bool on);

    // Status polling control.
    void startQueryTh();
    void stopQueryTh();
    void exitWithStopThQuery();
    // Stops polling, ends the controller's threads (bounded) and releases the
    // shared client. Runs when the application is about to quit, so that the
    // destructor, which runs after main, has nothing left to do. Scan and
    // cancel tasks still running are told to stop first: their clients' exit
    // flags end every exchange at once, and they are waited for at most
    // kTaskStopBoundMs.
    void shutDown();
    // Starts a shut-down controller again for a new window; see the source.
    void reopen();
    // Longest wait of the shut-down for scan and cancel tasks told to stop.
    static constexpr int kTaskStopBoundMs = 2000;

    // Scan task and its conversions (pool thread).
    QVector<QString> startScanTh(KivScannerParam *pScan, const bool &bSet, const QString &dstPath,
                                 const QString &deviceInfo);
    QVector<QString> startScan(KivScannerParam *pScan, const bool &bSet, const QString &dstPath,
                               const QString &deviceInfo);
    void delFiles(QVector<QString> files);
    int getPdfPages(QString pdfPath);
    QVector<QString> convertPdfToJpg(QString pdfPath, QString resolution);
    bool bDoCovert1200DpiPic(const QVector<QString> &files, QString format, QString dstPath,
                             QVector<QString> &outFiles);

    // Cancel and end of scan (pool thread).
    bool cacelScanWithThread(int counts);
    bool scanFailRetWithThreadRestart(bool restartTh, bool ret);

    // USB start-up, status and exit.
    bool scanWinUsbInit();
    void sendUsbDeviceInfo();
    void usbExit(bool isScan, bool bInsert);
    bool scanLinuxUsbInit();
    void wakeOnLAN(QString mac);

    // Texts.
    void initLanguageShow();
    QString covertDescription(int code, QString description);

    // Small operations nothing calls.
    long cacelScan();
    int returnGetStatus(int v);
    int getStatus();
    int getCfg();
    bool bPingOk();

signals:
    void sendDeviceType(QString modeType, int traySelect);
    void sendScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);
    void sendScanStatus(KivMfpGetDeviceStateResult *kiv, bool isRestart);
    void sendScanErrorCode(QString deviceCode, QString errorCode);
    void doStartGetScanStatus();
    void doStopScanQueryThread();
    void sendOutPutFilePath(QVector<QString> vecFilePath);
    void sendShowScanCotinueUi();
    void sendScanWaitUi(bool isShowUi);
    void sendStartScanTask();
    void doStopScan();
    void sendContinueUiResult(bool isContinue);
    void sigSendErrMsgShowUi(QString strMsg, int iErrCode);
    void sigSendCacelScanMsg(bool bStopTimer);

public slots:
    bool doGetThreadSearhScanStatus(bool isConnet);
    void winUsbGetThScanStatus(KivMfpGetDeviceStateResult *kiv);
    void linuxLibUsbGetThScanStatus(KivMfpGetDeviceStateResult *kiv, bool isConnet);
    void linuxUsbGetThScanStatus(bool isConnet);
    void netGetThScanStatus(KivMfpGetDeviceStateResult *kiv, bool isConnet);
    void getThreadScanResult(bool isOk, bool isContinue, QString errMsg, const QVector<QString> &vecDstFilesClient);
    void getThreadScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);
    void slotUsbGetCfgTimeout();
    void getReStartUsbQueryTh();
    void getStopScanQueryResult(bool isOk);
    void getScanContinueUiResult(bool isEnd);
    void getServerScanRet();
    void getStartScanTask(pScannerParam pScan, const bool &bSet, const QString &dstPath, const QString &deviceInfo);
    void slotDoWinUsbInit();

private:
    friend class protocolClientTestAccess;

    // Construction and re-targeting.
    // The switches, kind and family read from strDevInfo.
    void readDeviceInfo(bool constructing);
    void chooseDeviceType(bool knowsNoDeviceKind);
    void wireWorkers();
    void startByKind(bool fromInit);
    void startUsbInfoTimer();
    void startStatusThread();
    // Polling control and first contact.
    void handleStatusReport(KivMfpGetDeviceStateResult *kiv, bool isConnet);
    bool scanInit();
    // The client identity of the configuration request (host name, "@wek_",
    // program version); false, and the user told, when either is unknown.
    bool makeClientId();
    void writeLastDevice(QString name);
    // First contact: the device's own name for the device info, the family
    // and the remembered device.
    void useReportedName(const QString &deviceName, const QString &replyDeviceName);
    // Event-loop sleeps of sleepMs until the flag is set, at most the stop
    // bound; then the flag is set and false returned.
    bool waitForFlag(std::atomic<bool> &flag, bool until, int sleepMs, const char *waitLog);
    // The shared client: made with the controller's device arguments; every
    // blocking step on it runs on the link thread.
    void runOnLink(const std::function<void()> &step);
    KivMfpClinet *newClient();
    std::function<KivMfpClinet *()> clientMaker() const;
    // Creates the shared client when there is none and connects it.
    bool connectSharedClient();
    // Deletes the shared client, if any, after `logText`; disconnects it first
    // when asked.
    void releaseClient(bool disconnect, const char *logText = nullptr);
    void stopStatusWorker();
    // Releases the shared client on the calling thread, the thread whose
    // exchange made it (a scan's client lives on its pool thread).
    void releaseClientHere(bool disconnect, const char *logText = nullptr);
    // The shared client's pointer changes only under clientMutex; these take
    // it out, put one in, and read the running scan's task id.
    KivMfpClinet *takeClient();
    void putClient(KivMfpClinet *client);
    QString runningTaskId();
    // The shared client, made on the calling thread when there is none.
    KivMfpClinet *sharedClientOrNew();
    // The shared client as it stands, read under the lock.
    KivMfpClinet *currentClient();
    // A network scan's own client, made on the scan task's thread and used
    // and deleted there only; the cancel and the shut-down reach it under
    // clientMutex for its task id and its flags.
    KivMfpClinet *scanClientOrNew();
    void releaseScanClientHere(const char *logText);
    // Hands a state reply to the main window, which deletes it; deleted here
    // when nobody listens.
    void emitScanStatus(KivMfpGetDeviceStateResult *kiv, bool isRestart);
    // Event-loop sleeps of stepMs until done() holds, at most boundMs; then
    // `what` is logged and false returned. Usable on any thread.
    static bool waitBounded(const std::function<bool()> &done, int stepMs, int boundMs, const char *what);
    static bool isUsbScanKind(const QString &kind);

    // One scan exchange (pool thread): _start guards it, runExchange holds
    // its steps and ends through `end` (the end-of-scan recovery).
    bool _start();
    bool runExchange(const std::function<bool(bool, bool)> &end);
    KivMfpGetFileResult *callContinuousScan(KivMfpClinet *client);
    // The failure report of a reply with a non-zero code; true when the
    // report ended the exchange (code 268).
    bool reportScanFailure(KivMfpClinet *client, KivMfpGetFileResult &reply);
    QString composeFailureMessage(KivMfpClinet *client, KivMfpGetFileResult &reply);
    // The pages a scan stored before it stopped, by name, for its box.
    QString storedPagesLine() const;

    // The scan task's steps (pool thread).
    // Makes the output folder when it is missing; false (and the user told,
    // with the folder named) when it cannot be made.
    bool makeOutputFolder(const QString &folder);
    void buildScanRequest(KivScannerParam &record);
    void buildPreviewRequest(const KivScannerParam &record);
    QVector<QString> convertReceivedFiles(const KivScannerParam &record);
    QVector<QString> convertFiles(const KivScannerParam &record);
    QVector<QString> convertPictures(const QString &format);
    void convertHb7Files(const KivScannerParam &record, QVector<QString> &files, QString &pdfPath);
    void joinIntoPdf(QVector<QString> &files, QString &pdfPath, int scale);
    // True once the shut-down tells tasks to stop; read on any thread.
    std::function<bool()> tasksStopping() const;
    // A converter of the scan task that stops when tasks are told to.
    std::unique_ptr<tiffCovert> newConverter() const;
    // Tells the user that a conversion failed and what was kept.
    void reportConversionFailure(const QString &what, const QString &kept);
    // The page count pdfinfo gives, 0 when unknown (`problem` says why).
    static int pdfPageCount(const QString &pdfPath, QString *problem);
    // The current device is of the Hb7 family (its model list names it).
    static bool isHb7Device();

    // Cancel task paths (pool thread).
    bool cancelOverNetwork();
    // A cancel task's own client, known to the shut-down while it lives.
    class cancelClientEntry
    {
    public:
        cancelClientEntry(protocolClient &controller, KivMfpClinet *client);
        ~cancelClientEntry();
        cancelClientEntry(const cancelClientEntry &) = delete;
        cancelClientEntry &operator=(const cancelClientEntry &) = delete;

    private:
        protocolClient &controller;
        KivMfpClinet *entered;
    };
    // Sets the cancel and exit flags of every client a task uses (caller
    // holds clientMutex).
    void stopClientsLocked();
    // Waits, without an event loop, until no scan or cancel task runs; false
    // when some still run after boundMs.
    bool waitForTasks(int boundMs);
    // Tells the device to cancel the running network scan's task, waiting
    // at most a second for the answer.
    void cancelDeviceTaskAtShutDown();
    bool cancelOverUsb();
    bool cancelResult(KivMfpBaseResult *reply);

    QString strDevInfo;
    QString usbOrNetAddrInfo;
    QString usbName;
    QString deviceNameLocal;
    QString strModelName;
    QString strClientId;
    QString strConnectType;
    int devicePort;
    KivMfpScanStartParam *pScanStartParam = nullptr;
    KivMfpClinet *pClient = nullptr;
    // The running network scan's client (guarded by clientMutex).
    KivMfpClinet *pScanClient = nullptr;
    QString strDstPath;
    QVector<QString> vecScanFiles;
    QThread *pStatusThread = nullptr;
    threadGetScanStatus *pStatusWorker = nullptr;
    bool bFirstStatus = true;
    bool bPdfToJpg = false;
    QThread *pFileThread = nullptr;
    threadGetScanFile *pFileWorker = nullptr;
    bool bStatusRestart = false;
    int iSafeDevice = 0;
    int deviceType = 0;
    QString strScanMode;
    bool bContinueScanning = false;
    std::atomic<bool> bCancelAsked{false};
    std::atomic<bool> isStopThQuery{false};
    bool bCheckMachineState = true;
    std::atomic<bool> bTestMode{false};
    stProtocolLanguageShow stLanguageShow;
    QString strShow;
    std::atomic<bool> bScanStarted{false};
    QString scanTaskID;
    QString strContinueFileName;
    QString strModeType;
    int iTraySelect = 0;
    QString strUsbModeType;
    QTimer *pUsbCfgTimer = nullptr;
    bool bUsbCfgOk = false;
    QList<QString> lstPar;
    std::atomic<bool> bUsbExit{false};
    QTimer *pUsbInfoTimer = nullptr;
    std::atomic<bool> bScanFinish{true};
    std::atomic<bool> bCancelRun{false};
    std::atomic<bool> bScanEndRun{false};
    // Scan and cancel tasks under way.
    std::atomic<int> iScanTasks{0};
    std::atomic<int> iCancelTasks{0};
    // Clients a cancel task made for itself (guarded by clientMutex), so that
    // the shut-down can end their exchanges too.
    QList<KivMfpClinet *> cancelClients;

    // USB configuration reads that failed since the last good one (one count
    // per process); the network first contact resets it too.
    static int retryScanCount;

    // Not part of the device's description: how this controller runs.
    clientLinkThread *pLinkThread = nullptr;
    QPointer<threadGetScanStatus> statusWorkerAlive;
    // Set once, at the start of the shut-down; read by tasks on other threads.
    std::atomic<bool> bShutDown{false};
    // Set by the shut-down once running tasks are to stop: every client a
    // task uses, or makes from then on, has its exit flag set.
    std::atomic<bool> bStopTasks{false};
    // Status reports that arrive while one is being handled wait here, so
    // they are handled one at a time and in order.
    bool bHandlingReport = false;
    // The stop waits under way (nested waits stack up); the confirmation
    // ends their sleeps.
    QList<QEventLoop *> flagWaits;
    struct pendingReport
    {
        KivMfpGetDeviceStateResult *state;
        bool isConnet;
        quint64 target; // targetGeneration when it arrived
    };
    QList<pendingReport> pendingReports;
    // Counts the re-targets (init). A reply that comes back after the count
    // moved on belongs to a device the controller has left: it is dropped.
    quint64 targetGeneration = 0;
    // Results the status worker has sent and no slot has taken yet.
    reportsInFlight<KivMfpGetDeviceStateResult> statusInFlight;
    // Guards pClient's pointer between the scan, cancel and UI threads; never
    // held across a device exchange.
    QMutex clientMutex;
    // Longest wait for a USB exchange or cancel to end: the library's read
    // limit plus one transfer and a margin.
    int usbEndBoundMs;
};

#endif // PROTOCOLCLIENT_H
