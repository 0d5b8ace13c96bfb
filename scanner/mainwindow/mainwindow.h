#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "draw/picThread.h"
#include "kivScannerParam.h"
#include "mainwindow/deviceStateTexts.h"
#include "mainwindow/mainUiLanguageShow.h"
#include "setting/setting.h"

#include <QFont>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMatrix>
#include <QMutex>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <opencv2/core.hpp>

class KivMfpGetDeviceStateResult;
class QCloseEvent;
class QColor;
class QDesktopWidget;
class QEvent;
class QGraphicsScene;
class QListWidgetItem;
class QMouseEvent;
class QPaintEvent;
class QStandardItemModel;
class QTcpServer;
class QThread;
class QThreadPool;
class QTimer;
class QWaiting;
class Ui_MainWindow;
class dialogMessagebox;
class formCacelScan;
class formPortChoose;
class formScanTest;
class formScanContiue;
class formScanTips;
class framelessWindow;
class formShowPushScanRet;
class kivPixItem;
class linuxUsbHotPlug;
class protocolClient;
class pushScanAcceptor;
class pushScanRecvFile;
class thCreateOcr;
class thTcpHeart;

// The application's main window: a frameless window with its own title bar
// that hosts the scan controls, the page list and viewer, the device-state
// lines and the status line.
//
// One class, split by concern into mainwindow_<concern>.cpp files:
// shell (construction, skins, screen fit), init (start-up, close, teardown),
// texts (text table and translator), config (the two ini readers),
// frameless (title bar and window edges), and one file for each group of
// slots: scan, result, scanerror, idscan, cancel, pushscan, connection,
// scanset, devicestate, pages, openfile, viewer, rotate, save, ocr, ofd,
// picadjust, folder.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    friend class MainWindowTestAccess;
    friend class MainWindowPagesTestAccess;
    friend class MainWindowBridgeTestAccess;
    friend class MainWindowScanTestAccess;
    friend class MainWindowTipsCancelTestAccess;

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Start-up wiring for the device chosen at start-up (empty when none).
    // False when the configuration, the scan-settings file or the settings
    // panel cannot be initialised.
    bool init(const QString &dstDeviceInfo);
    // Closes the window as the tenth close request during a scan does: a
    // running scan is cancelled and waited for within the close's bound,
    // never refused. For a signal that ends the program.
    void closeWithoutRefusal();

    // Tray selection of the device-family report; device colour kind
    // (1 colour, 2 monochrome, 0 unknown).
    static int iTraySelect;
    static int iDeviceType;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

signals:
    int startInquireScannerStatus();
    void sendBackSwitchImage(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg);
    void sendToneCureImage(cv::Mat mat, int colorType, QString inputMsg, QString outputMsg);
    void sendScanParEn(pScannerParam param);
    void sendScanParCh(pScannerParam param);
    void senScanSetToShow(pScannerParam paramEn, pScannerParam paramCh);
    void doStartCreateOcr();
    void doStopCreateOcr();
    void sendScanCotinueUiResult(bool isEnd);
    void sendStartScan(pScannerParam pScan, bool bSet, QString dstPath, QString deviceInfo);
    void sendRestartDevice();
    void sigUsbExit(bool isScan, bool bInsert);
    void sigStopTcpHeart();
    void sigStartTcpHeart();
    void sigSetUiPushScan(bool bWork);
    void sigSetContinueEnable(bool bSet);
    void sigSetScanCounts(QString strFix, bool bAdd);
    void sigSetUiIDScanEnabled(bool bEnabled);
    void sigIDScanDoSencondScan();
    void sigSetPortUiShow(QString str);
    void sigUpdatePushScanFileName(QString strName);
    void sigWinUsbInit();

private slots:
    // scan run and progress
    void on_btnScan_clicked();
    void stepOne();
    void getScanWaitUi(bool isShowUi);
    // scan result
    void getOutPutFilePath(QVector<QString> vecFilePath);
    // continue answer and scan errors
    void getScanErrorCode(QString deviceCode, QString errorCode);
    void getUiChooseResult(QString str);
    void slotShowScanErrMsgUi(QString strMsg, int iErrcode);
    // ID-card and manual duplex scans
    void slotIDScan(bool bIDScan);
    void slotIDScanUiExit(bool bScan);
    void slotIDScanDoSencondScan();
    void slotGetSetUiScanMaual(bool bDo, QString strFileFormat);
    void slotGetScanDoblueMaualTips(bool bDo);
    // cancel
    void on_btnCancelScan_clicked();
    void slotTimerCacelScan();
    void slotCacelScanQuit(bool bStopTimer);
    // push scan and heartbeat
    void slotPushScan(bool bPushScan);
    void slotTcpHeartRet(bool bWork, bool bShowUi);
    void slotInitTcpHeart();
    void slotPushScanReadOver(QString strFilePath);
    void slotPushScanConToSer(int iConnet);
    // connection changes
    bool slotGetPortUiResult(QString strUseType, QString strType, QString strOriInfos, QString strShowInfos);
    void slotInitWinUsb();
    void slotInitWinUsbCheck();
    // settings-panel bridge and templates
    void getCutSize(QRect rec, QSize size);
    void getPicName(QString str, PicNameInfos picInfos);
    void getTestMode(bool testMode);
    void slotGetSetUiMsgShow(QString str);
    void getScanerSetting(pScannerParam param, pScannerParam paramCh);
    void on_btnScanSet_clicked();
    void on_btnSet_clicked();
    void on_btnOpenCfg_clicked();
    void on_btnSaveCfg_clicked();
    // pages
    QString getOpencvProcOutPutName(QString oriName, QString key, QString num);
    void on_btnOpenFile_clicked();
    bool slotSaveDpi1200Pic();
    void on_listWidgetImages_itemClicked(QListWidgetItem *item);
    void autoShowFirstImage();
    void on_btnReset_clicked();
    void on_btnLeftFlip_clicked();
    void on_btnRIghtFlip_clicked();
    void on_btnSaveFile_clicked();
    void on_btnOcr_clicked();
    void doShowCreateOcrResult(bool isOK, QString strFile, int reason);
    void on_btnOfd_clicked();
    void recvShowPicSignal(QImage image);
    void on_hSliderLight_sliderReleased();
    void on_hSliderSharpness_sliderReleased();
    // device state and the window's small commands
    void getDeviceType(QString DeviceType, int traySelect);
    void getScanStatusAll(KivMfpGetDeviceStateResult *kiv, bool isRestart);
    void showScanContinueUi();
    void getScanBtnIsUse(bool bUse);
    void onMinimizeClicked();
    void onMaximizeClicked();
    void on_btnQuit_clicked();
    void on_btnAbout_clicked();
    void on_btnClose_clicked();
    void on_btnPort_clicked();
    // output folder and page-list emptying
    void on_btnPicPath_clicked();
    void on_btnDelFiles_clicked();

private:
    // shell
    void refreshDPI();
    void changeObjectSize(const QObject &obj, double scale);
    void changeObjectSize(const QObject &obj, double scaleX, double scaleY);
    void applySkin();
    // start-up and shutdown
    void checkConnectType(QString deviceInfo);
    void stopOcrThread();
    // texts
    void initLanguageShow();
    void initUiShow();
    // scan run
    void startScanTimer();
    void waitForScanFinish(const QFuture<QVector<QString>> &future);
    void waitForUISync(const QFuture<int> &future);
    int doTestTask(const char *path);
    // ID-card scan
    bool idScanjpgCovert();
    // push scan
    void preparePushReceiver(pushScanRecvFile *receiver);
    // The result window in front when it is not the active window.
    formShowPushScanRet *pushResultWindow();
    void stopHeartbeat();
    // The push server goes at once: nothing asks a closed server anything.
    void dropPushServer();
    // The window closes: the push server goes, every push under way ends
    // and removes its temporary file, and no timer of the push host runs
    // any more, before anything of the close waits.
    void shutPushHostForClose();
    void warnPushScanOff();
    // cancel
    void waitForScanCacelFinish(const QFuture<bool> &future);
    void waitForScanCacelNextFinish(const QFuture<bool> &future);
    // connection changes
    void registerUsbDevice();
    void registerLinuxUsbDevice();
    void deviceHotplugSlot(bool isAttached);
    void wakeOnLAN(QString mac);
    // The status-bar line of the current device: kind, model without the
    // maker, address, client and server versions.
    QString deviceStatusLine();
    void resetStatusFields();
    // settings-panel bridge: true, with the rule shown to the user, when the
    // protocol record asks for an encrypted PDF whose password breaks the
    // password rule; the scan must then not start.
    bool refuseBadPdfPassword();
    // pages
    bool startImageProc(QString path);
    void intoList(QString codeName, QString imageName, cv::Mat mat, int pos, int mode);
    void getMatImages(cv::Mat mat, QString codeName, QString imageName, int pos, int mode);
    void showTableView(cv::Mat mat, QString codeName, QString imageName, int row);
    void showListItem(cv::Mat mat, QString imageName, QString codeName, int index);
    QPixmap thumbnailPixmap(const cv::Mat &mat, int index) const;
    void refreshListItem(int index);
    void updateListItem(cv::Mat mat, QString strName, int imageItem);
    void getListToShows();
    void getListToShows(int index);
    void clearAllPic();
    void initPicAttributes();
    void clearPicAttributes();
    QImage cvMatToQimage(const cv::Mat &mat);
    void QImage2cvMat(QImage image, cv::Mat &mat);
    bool startImageProcUseTh(QString path);
    bool startImageProcLocal(QString path);
    // The warning box, unless a close came while the window was busy.
    void warnUnlessClosed(const QString &text);
    bool dropShownPage();
    void showCurrentPageAgain();
    bool bThreadDoCovertPic();
    bool resizePic(QString src, QString dst, QString suffix);
    char firstDriveFromMask(unsigned long mask);
    void showItemImage(cv::Mat mat, QString imageName, QString codeName);
    bool showPagePicture(const cv::Mat &mat, const QString &codeName);
    void showMousePos(QPointF point, QColor color, double scale);
    // The new picture item (already in pScene) fitted into the page viewer,
    // which then shows it; the zoom label shows its scale.
    void fitPixItemInView();
    void showScale(double scale);
    bool copyFileToPath(QString src, QString dst, bool cover);
    bool copyDirectoryFiles(const QString &fromDir, const QString &toDir, bool cover);
    void lightSharpnessImage();
    // OCR and OFD take scans of pictures only: false, with the user told so,
    // for any other kind of first file.
    bool acceptPictureScan(const QString &path);
    void closeOcrWaitBox();
    // The why of a failed OCR run's box (reason: an ocrGenerator result).
    QString ocrFailureDetail(int reason, const QString &file) const;
    void waitForReadPicFinish(const QFuture<bool> &future);
    // page helpers
    bool loadPageSet(const QString &path, bool listOnly);
    bool listPage(const cv::Mat &page, const QString &codeName, const QString &fileName, const QSize &storedSize,
                  bool listOnly);
    void keepListedPages(int count);
    bool finishPageSet(bool listOnly);
    void enableRotationFor(const QString &suffix);
    void openScanDocument();
    void turnShownPage(bool clockwise);
    // configuration files
    bool initIniCfg(QString cfgPath);
    bool initIniScanSetCfg(QString path);
    bool resetIniScanSetCfg();
    // device state
    // Text colour of a status field from paletteRed or paletteBlack, drawn
    // also where a skin's style sheet gives the field a colour of its own.
    void setStatusColour(QWidget *field, const QPalette &palette);
    void showMessagebox(QString title, QString text);
    void getScanTime(int size, QString startTime, QString endTime, qlonglong scanTime);
    static QString GetDeviceErrDesc(TrayCurPages trays, int error, const QString &detail);
    static QString GetDeviceErrDescWz(TrayCurPages trays, int error, const QString &detail);
    static QString GetDeviceErrDescEn(TrayCurPages trays, int error, const QString &detail);
    static QString GetDeviceErrDescRussian(TrayCurPages trays, int error, const QString &detail);
    QString GetSnmpPaperSizeName(const QString &name);
    // frameless window
    int CalCursorCol(QPoint pt);
    int CalCursorPos(QPoint pt, int colPos);
    void setCursorShape(int calPos);

    Ui_MainWindow *ui;

    // device
    QString strDeviceInfo;
    QString strConnectType;
    QString strDeviceIp;
    QString strDeviceMac;
    QString strDeviceName;
    QString strUsbVid;
    QString strUsbPid;

    // collaborators
    setting *pSetting = nullptr;
    protocolClient *pProtocol = nullptr;
    KivScannerParam *pScanParam = nullptr;
    KivScannerParam *pScanParamCh = nullptr;
    QTimer *pProgressTimer = nullptr;
    QTimer *pStartTimer = nullptr;
    QThread *pOcrThread = nullptr;
    thCreateOcr *pCreateOcr = nullptr;
    bool bIsCreatingOcr = false;
    dialogMessagebox *pOcrWaitBox = nullptr;
    picThread picTask;
    int iPicProcType = 3;
    QMatrix matrixView;

    // USB monitoring
    linuxUsbHotPlug *pUsbHotPlug = nullptr;
    bool bUsbRegistered = false;
    // The vendor and product id the monitor watches.
    int iUsbWatchVid = 0;
    int iUsbWatchPid = 0;

    // push scan and heartbeat
    QThread *pHeartThread = nullptr;
    thTcpHeart *pTcpHeart = nullptr;
    QTcpServer *pPushServer = nullptr;
    // The acceptor of the push server; it outlives a server switched off
    // while its transfers end.
    QPointer<pushScanAcceptor> pPushAcceptor;
    pushScanRecvFile *pPushRecv = nullptr;
    quint16 usPushPort = 0;
    int iHeartConnect = 0;
    // Counts switch-ons: reports of an earlier heartbeat are ignored.
    int iHeartRun = 0;
    // The heartbeat of this switch-on was started and may still report.
    bool bHeartStarted = false;
    bool bIsPushScan = false;
    QString strOpenPushScan;
    formShowPushScanRet *pPushScanRet = nullptr;

    // side windows
    formPortChoose *pPortChoose = nullptr;
    QString strPortChoice;
    formScanContiue *pScanContinue = nullptr;
    formScanTips *pScanTips = nullptr;
    QWaiting *pWaiting = nullptr;

    // cancel
    formCacelScan *pCancelWait = nullptr;
    QTimer *pCancelTimer = nullptr;
    int iCancelTicks = 0;
    int iCancelFailCount = 0;
    int iCancelRetryMax = 50;
    int iCancelTickBase = 100;

    // scan run
    QFuture<QVector<QString>> futureScan;
    QString strScanFileName;
    bool bContinueChosen = false;
    QString strLastOutFile;
    QVector<QString> vecScanFiles;
    int iLastScanErr = -1;
    int iCreateFailCount = 0;
    int iIdScanState = 0;
    bool bIdTipsExit = false;
    int iManualDuplex = 0;
    QVector<QString> vecManualFirstFiles;
    QVector<QString> vecManualSecondFiles;
    QString strPicNamePrefix;
    PicNameInfos picNameInfos{true, true, true};
    bool bCutRectSet = false;
    QRect rectCut;
    QSize sizeCutPreview;
    bool bScanSetReceived = false;
    bool bDeviceTypeGot = false;
    QMutex mutexDeviceType;

    // configuration
    QString strOutPutPath;
    QString strDefaultOutPutPath;
    QString strTempScanPath;
    QString strAppDir;
    QString strTestMode;
    QString strTestCfgName;
    QString strTestOutPicName;
    QString strFakeSleep;
    QString strNeedOcr;
    QString strNeedPicTask;

    // language, skin, screen
    QString strLanguage;
    stMainUiLanguageShow uiText;
    int iSkinType = 0;
    int iSystemType = 0;
    QString strWzModels;
    QDesktopWidget *pDesktop = nullptr;
    QRect rectScreen;
    QPalette paletteRed;
    QPalette paletteBlack;
    QFont fontStatus;
    int iCloseCount = 0;

    // a second worker slot that nothing fills; the destructor handles it
    QThread *pWorkerThread = nullptr;
    QObject *pWorker = nullptr;

    // page set
    QList<cv::Mat> listPreImagesMats;
    QList<QString> listCodeNames;
    QList<QString> listImageNames;
    QList<QString> listShowNames;
    QList<QImage> listQImages;
    QList<QString> listCurNames;
    QList<QString> listAdjustValues;
    QVector<QImage> vecTiffImages;
    // per page the size of the page in its file (as the page is shown); the
    // attribute table's height and width
    QVector<QSize> vecPageSizes;
    QList<cv::Mat> listBakMats;
    QString strDstFileBaseName;
    QString dstFileSuffix;
    int iPicScale = 1;
    int iCurPageIndex = 0;
    QImage qImageSrc;
    bool bLocalPic = false;
    QStandardItemModel *pPicAttrModel = nullptr;
    cv::Mat matCurPic;
    cv::Mat matLocalPic;
    QPixmap pixmapSrc;
    QGraphicsScene *pScene = nullptr;
    kivPixItem *pPixItem = nullptr;
    bool bNeedSave = false;
    QString strSaveDir;
    QString strSaveBaseDir;
    QString strLocalPicPath;

    // frameless move and resize (a child of the window)
    framelessWindow *pFrameless = nullptr;

    // --- scan cycle: the end of one scan call, the result steps, and a scan
    // under way when the window closes (mainwindow_scan.cpp,
    // mainwindow_result.cpp, mainwindow_scanclose.cpp)
    // What the finish of a scan call does with the task's list: the
    // record's own file name back, the files recorded, the result handled.
    void finishScanCall(const QVector<QString> &files);
    // Restores the window after an empty result, retrying a scan parameter
    // error once per run.
    void handleEmptyResult();
    // The crop region on the first picture of the result.
    void cropFirstPicture(int resolution);
    void runScanSelfTest();
    // The verdict window of the last self-test, a window of its own that
    // would keep the program running after the main window closed.
    QPointer<formScanTest> pSelfTestResult;
    // Cancels a scan call still running at close and waits for its task,
    // at most iCloseScanWaitMs; false when the task is still running. The
    // bound leaves the controller's shut-down, which stops a task still
    // running, time to end the program within 5 s of the close.
    bool endScanForClose();
    // Set by a close that went on: no further scan call starts, results are
    // not shown and the scan's error boxes are not opened any more.
    bool bClosingWindow = false;
    int iCloseScanWaitMs = 2500;

    // --- ID-card, manual duplex and cancel steps ---
    // The tips window, obtained once: its button and the back-side request
    // are connected when it is first obtained, whichever prompt comes first.
    formScanTips *tipsWindow();
    // Shows the tip and waits, in 300 ms steps that keep processing events,
    // for the window's button: true when confirmed, false when the window
    // was closed in another way (the step is then abandoned).
    bool scanTipsPrompt(const QString &text);
    // The front-side prompt of an ID-card scan (state 1) before the scan
    // call: true to go on scanning (state 2, or not an ID-card scan); false
    // when the user closed the window, the state back to 1 and no scan to
    // run: the caller ends as after an empty result.
    bool idScanFrontStep();
    // The manual duplex step of a non-empty scan result: after the front
    // pass, the reverse-side prompt and the reverse pass; after the reverse
    // pass, the merge into one PDF.
    void manualDuplexStep();
    bool manualDuplexMerge();
    // Front sheets in scan order, each followed by its reverse side (the
    // reverse pass comes in the opposite order); unpaired sheets follow.
    static QVector<QString> duplexPageOrder(const QVector<QString> &front, const QVector<QString> &reverse);
    // One cancel attempt on the cancel pool, and the wait both cancel waits
    // share (they differ only in their log words).
    QFuture<bool> startCancelAttempt(int count);
    // The pool, made when first needed.
    QThreadPool *cancelPool();
    void waitForCancelAttempt(const QFuture<bool> &future, bool retryTick);
    int cancelRetryIntervalMs() const;

    // First file of the ID-card front scan, joined with the back scan's.
    QString strIdFrontFile;
    // Cancel attempts run one at a time on a pool of their own, so that an
    // attempt never queues behind the scan task on the global pool.
    QThreadPool *pCancelPool = nullptr;
    bool bCancelAttemptRunning = false;
    // Retry intervals in ms: network, network from the feeder, other links.
    int iCancelNetMs = 3000;
    int iCancelFeederMs = 4000;
    int iCancelOtherLinkMs = 5000;
};

#endif // MAINWINDOW_H
