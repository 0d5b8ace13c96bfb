// Start-up wiring, close handling and teardown of the main window.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/unfinishedThreads.h"
#include "common/wekcommon.h"
#include "common/windowJob.h"
#include "formPortChoose.h"
#include "formShowPushScanRet.h"
#include "linuxUsbHotPlug.h"
#include "ocr/thCreateOcr.h"
#include "kivmfpprotocol.h"
#include "protocol/protocolclient.h"
#include "test/formScanTest.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {
// Period of pStartTimer, which drives slotInitTcpHeart.
constexpr int kStartUpDelayMs = 3000;
// While scanning, closes counted up to this number are refused; the next one goes through.
constexpr int kCloseRefusals = 9;
constexpr int kUsbIdDigits = 4;

// The last four characters of a USB id, upper-cased ("0x1a2b" -> "1A2B").
QString usbIdTail(const QString &id)
{
    // An id shorter than four characters is kept whole, only upper-cased.
    return id.right(kUsbIdDigits).toUpper();
}
} // namespace

// Sets up the window for the device in dstDeviceInfo: screen geometry, connection type, protocol
// client, OCR thread, settings window and status line. It returns false when the main config, the
// scan-set config or the settings window's init fails, and what follows is then left undone.
// checkConnectType must run before the USB registration and protocolClient::getInstance, which
// read the strConnectType and strDeviceInfo it fills.
bool MainWindow::init(const QString &dstDeviceInfo)
{
    strDeviceMac.clear();
    pDesktop = QApplication::desktop();
    // Without a primary screen, rectScreen keeps its earlier value.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        rectScreen = screen->availableGeometry();
    KIV_LOG_INFO("main ui width is {} height is {}", width(), height());

    wekCommon::setPcWidth(rectScreen.width());
    wekCommon::setPcHeight(rectScreen.height());
    KIV_LOG_INFO("pc width is {} height is {}", rectScreen.width(), rectScreen.height());

    refreshDPI();
    // Dividing by 1.8 instead of 2 puts the window a little below centre: a 1080 high area and a
    // 700 high window give 211 instead of 190.
    move((rectScreen.width() - width()) / 2, static_cast<int>((rectScreen.height() - height()) / 1.8));

    bUsbRegistered = false;
    pCancelWait = nullptr;
    pCancelTimer = nullptr;
    iCancelTicks = 0;
    // The cancel tick base is 10 by default and 3 for either USB connection.
    iCancelTickBase = 10;
    iManualDuplex = 0;

    checkConnectType(dstDeviceInfo);
    if (strConnectType == WIN_USB_CONNECT) {
        registerUsbDevice();
        iCancelTickBase = 3;
    } else if (strConnectType == LINUX_USB_CONNECT_BY_LIBUSB) {
        registerLinuxUsbDevice();
        iCancelTickBase = 3;
    }

    iCreateFailCount = 0;
    bScanSetReceived = false;
    bCutRectSet = false;
    rectCut = QRect();
    iIdScanState = 0;
    bIdTipsExit = false;
    pPortChoose = nullptr;
    pOcrWaitBox = nullptr;
    listPreImagesMats.clear();
    listCodeNames.clear();
    listImageNames.clear();
    listShowNames.clear();
    listQImages.clear();
    listCurNames.clear();
    listAdjustValues.clear();
    matrixView = QMatrix();

    ui->btnReset->hide();
    ui->labeLight->hide();
    ui->labelSharpness->hide();
    ui->hSliderLight->hide();
    ui->hSliderSharpness->hide();

    bContinueChosen = false;
    picNameInfos = PicNameInfos{true, true, true};

    initLanguageShow();
    strAppDir = QCoreApplication::applicationDirPath();
    // Both parameter sets are owned by the window and deleted in the destructor.
    pScanParam = new KivScannerParam();
    pScanParamCh = new KivScannerParam();

    const QString cfgPath = wekCommon::getCfgFilePath();
    const QString scanSetPath = wekCommon::getScanSetParFilePath();
    if (!initIniCfg(cfgPath))
        return false;

    KIV_LOG_INFO("protocol init");
    bool controllerBuilt = false;
    pProtocol = protocolClient::getInstance(strDeviceInfo, &controllerBuilt);
    if (!controllerBuilt) {
        // The one controller outlives a window: one made for an earlier
        // window of this process still serves that window's device.
        KIV_LOG_INFO("protocol client taken over, retarget");
        // The order is: reopen the client, stop its status query thread, then point it at this
        // window's device.
        pProtocol->reopen();
        pProtocol->exitWithStopThQuery();
        pProtocol->init(strDeviceInfo);
    }
    connect(pProtocol, &protocolClient::sendDeviceType, this, &MainWindow::getDeviceType);
    connect(pProtocol, &protocolClient::sendScanTime, this, &MainWindow::getScanTime);
    // The status reply pointer passes to getScanStatusAll, which deletes it on every path.
    connect(pProtocol, &protocolClient::sendScanStatus, this, &MainWindow::getScanStatusAll);
    connect(pProtocol, &protocolClient::sendScanErrorCode, this, &MainWindow::getScanErrorCode);
    connect(pProtocol, &protocolClient::sendOutPutFilePath, this, &MainWindow::getOutPutFilePath);
    connect(pProtocol, &protocolClient::sigSendCacelScanMsg, this, &MainWindow::slotCacelScanQuit);
    connect(pProtocol, &protocolClient::sendShowScanCotinueUi, this, &MainWindow::showScanContinueUi);
    connect(this, &MainWindow::sendScanCotinueUiResult, pProtocol, &protocolClient::getScanContinueUiResult);
    connect(this, &MainWindow::sendStartScan, pProtocol, &protocolClient::getStartScanTask);
    connect(this, &MainWindow::sendRestartDevice, pProtocol, &protocolClient::getReStartUsbQueryTh);
    connect(this, &MainWindow::sigUsbExit, pProtocol, &protocolClient::usbExit);
    connect(pProtocol, &protocolClient::sendScanWaitUi, this, &MainWindow::getScanWaitUi);
    connect(pProtocol, &protocolClient::sigSendErrMsgShowUi, this, &MainWindow::slotShowScanErrMsgUi);

    pProgressTimer = new QTimer(this);
    connect(pProgressTimer, &QTimer::timeout, this, &MainWindow::stepOne);

    iCurPageIndex = 0;
    iPicScale = 1;
    pWorkerThread = nullptr;
    pWorker = nullptr;

    pCreateOcr = new thCreateOcr(nullptr);
    // Worker and thread have no parent, so the worker can be moved to the thread and the
    // destructor decides who frees them.
    pOcrThread = new QThread(nullptr);
    pCreateOcr->moveToThread(pOcrThread);
    // Once the thread finishes, the worker deletes itself; this is why the destructor frees it
    // only for a thread that never ran.
    connect(pOcrThread, &QThread::finished, pCreateOcr, &QObject::deleteLater);
    connect(pCreateOcr, &thCreateOcr::sendCreateOcrResult, this, &MainWindow::doShowCreateOcrResult);
    connect(this, &MainWindow::doStartCreateOcr, pCreateOcr, &thCreateOcr::getMsgStartCreateOcr);
    // The guard makes a stop after the worker is gone do nothing. The direct connection runs
    // stopCreateOcr in the emitting thread, so the stop is reached even while the worker thread is
    // busy.
    QPointer<thCreateOcr> ocrWorker(pCreateOcr);
    connect(
        this, &MainWindow::doStopCreateOcr, this,
        [ocrWorker] {
            if (ocrWorker)
                ocrWorker->stopCreateOcr();
        },
        Qt::DirectConnection);

    KIV_LOG_INFO("set ui init");
    pSetting = setting::getInstanceEx();
    connect(this, &MainWindow::sendScanParEn, pSetting, &setting::getScanParEn);
    connect(this, &MainWindow::sendScanParCh, pSetting, &setting::getScanParCh);
    connect(this, &MainWindow::senScanSetToShow, pSetting, &setting::getScanSetThenShow);
    connect(pSetting, &setting::setScanBtnUse, this, &MainWindow::getScanBtnIsUse);

    // The scan-set config is read only after the settings window has been fetched and connected.
    if (!initIniScanSetCfg(scanSetPath))
        return false;
    if (!pSetting->init(strOutPutPath, strDeviceInfo))
        return false;

    connect(pSetting, &setting::sendScanSetting, this, &MainWindow::getScanerSetting);
    connect(pSetting, &setting::sendCutRoi, this, &MainWindow::getCutSize);
    connect(pSetting, &setting::sendPicName, this, &MainWindow::getPicName);
    connect(pSetting, &setting::sendTestMode, this, &MainWindow::getTestMode);
    connect(pSetting, &setting::sigStartPushScan, this, &MainWindow::slotPushScan);
    connect(pSetting, &setting::sigScanTips, this, &MainWindow::slotIDScan);
    connect(pSetting, &setting::sigSendSetErrMsg, this, &MainWindow::slotGetSetUiMsgShow);
    connect(this, &MainWindow::sigSetUiPushScan, pSetting, &setting::slotSetPushScan);
    connect(this, &MainWindow::sigSetContinueEnable, pSetting, &setting::slotSetScanContinue);
    connect(this, &MainWindow::sigSetScanCounts, pSetting, &setting::slotShowScanCounts);
    connect(this, &MainWindow::sigSetUiIDScanEnabled, pSetting, &setting::slotSetUiIDScanEnabled);
    connect(pSetting, &setting::sigSetUiScanDoblueManual, this, &MainWindow::slotGetSetUiScanMaual);

    // Labels draw with WindowText, line and text edits with Text: the status
    // colours must reach both.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
        paletteRed.setColor(role, Qt::red);
        paletteBlack.setColor(role, Qt::black);
    }

    pWaiting = nullptr;
    initPicAttributes();
    bLocalPic = false;

    strDeviceName.clear();
    const QString statusLine = deviceStatusLine();
    KIV_LOG_INFO("get init result set info show in left statusBar client {} ser {}", strVersion,
                 wekCommon::getServerVersion());
    ui->laVer->setText(statusLine);
    // An empty device description shows the not-connected text in red; after initUiShow the line
    // is written again, with the status line in front.
    if (dstDeviceInfo.isEmpty()) {
        KIV_LOG_INFO("device not connect show tips");
        ui->laVer->setPalette(paletteRed);
        ui->laVer->setText(uiText.strNotConnected);
    }

    pHeartThread = nullptr;
    pTcpHeart = nullptr;
    pScanContinue = nullptr;
    pScanTips = nullptr;

    initUiShow();

    paletteRed.setColor(QPalette::Text, Qt::red);
    paletteRed.setColor(QPalette::WindowText, Qt::red);
    if (dstDeviceInfo.isEmpty()) {
        KIV_LOG_INFO("device not connect show tips");
        ui->btnCancelScan->hide();
        ui->laVer->setPalette(paletteRed);
        ui->laVer->setText(statusLine + QLatin1Char(' ') + uiText.strNotConnected);
    }

    pPushRecv = nullptr;
    pStartTimer = new QTimer(this);
    connect(pStartTimer, &QTimer::timeout, this, &MainWindow::slotInitTcpHeart);
    // The timer is not single-shot: slotInitTcpHeart runs every 3000 ms until something stops it.
    pStartTimer->start(kStartUpDelayMs);

    pPushScanRet = new formShowPushScanRet(nullptr);

    pPortChoose = formPortChoose::getInstance();
    connect(pPortChoose, &formPortChoose::sigSendPortUiResult, this, &MainWindow::slotGetPortUiResult);
    connect(this, &MainWindow::sigSetPortUiShow, pPortChoose, &formPortChoose::slotSetUiShow);
    // The port window receives the saved port choice through this signal.
    emit sigSetPortUiShow(strPortChoice);

    iLastScanErr = -1;

    KIV_LOG_INFO("check is manual scan");
    // On manual-duplex devices the saved DuplexMode decides whether scans start the two-pass job;
    // on other devices iManualDuplex stays at the 0 set above.
    if (wekCommon::getIsManualScanDouble()) {
        KIV_LOG_INFO("check is duplexManual devices");
        if (pScanParam->DuplexMode == QLatin1String("duplexManual")) {
            KIV_LOG_INFO("duplexManual devices choose double scan");
            iManualDuplex = 1;
        } else {
            KIV_LOG_INFO("duplexManual devices not choose double scan");
            iManualDuplex = 0;
        }
    } else {
        KIV_LOG_INFO("cfg is duplexManual devices not dst is not");
    }

    KIV_LOG_INFO("main ui init finish");
    return true;
}

// Splits the device description at ';' into connection type, name and address or ids; fewer than
// three parts leave strConnectType and strDeviceInfo as they were.
void MainWindow::checkConnectType(QString deviceInfo)
{
    KIV_LOG_INFO("check connect type");
    const QStringList parts = deviceInfo.split(QLatin1Char(';'));
    if (parts.size() < 3) {
        KIV_LOG_WARN("device info empty return");
        return;
    }
    strConnectType = parts.at(0);
    const QString name = parts.at(1);
    const int lastDot = name.lastIndexOf(QLatin1Char('.'));
    KIV_LOG_INFO("connect type is {} info:{}", strConnectType, deviceInfo);

    if (strConnectType == NET_CONNECT) {
        strDeviceIp = parts.at(2);
        // A network name is the model and the MAC joined by the last dot, e.g. "AB.12.34" gives
        // model "AB.12" and MAC "34"; without a dot, both take the whole name.
        const QString model = lastDot < 0 ? name : name.left(lastDot);
        strDeviceMac = lastDot < 0 ? name : name.mid(lastDot + 1);
        wekCommon::setDeviceDstMac(strDeviceMac);
        // strDeviceInfo keeps the type, the model and the address, but drops the MAC.
        strDeviceInfo = parts.at(0) + QLatin1Char(';') + model + QLatin1Char(';') + parts.at(2);
        ui->btnCancelScan->setVisible(!wekCommon::checkIsRightDevice(wekCommon::getR7700(), model));
        return;
    }

    strDeviceInfo = deviceInfo;
    QStringList ids;
    // Linux USB takes the ids from the third part, e.g. "1a2b&3c4d". Other forms take the text
    // after the first '#': "x#vid_1a2b&pid_3c4d#y" gives VID "1A2B" and PID "3C4D".
    if (strConnectType == LINUX_USB_CONNECT || strConnectType == LINUX_USB_CONNECT_BY_LIBUSB)
        ids = parts.at(2).split(QLatin1Char('&'));
    else
        ids = deviceInfo.split(QLatin1Char('#')).value(1).split(QLatin1Char('&'));
    strUsbVid = usbIdTail(ids.value(0));
    strUsbPid = usbIdTail(ids.value(1));
    // The cancel button is hidden when the PID appears in the R7700 USB list.
    ui->btnCancelScan->setVisible(!wekCommon::getR7700Usb().contains(strUsbPid));
}

// While the scan button reads the scanning text, closes are refused with a warning until the count
// passes kCloseRefusals. After that, teardown runs in order: jobs, push host, scan, dialogs,
// picture task, OCR, status query and hot-plug monitor.
void MainWindow::closeEvent(QCloseEvent *event)
{
    ++iCloseCount;
    KIV_LOG_INFO("close event click count is {}", iCloseCount);
    if (ui->btnScan->text() == uiText.strScanning) {
        KIV_LOG_INFO("click close");
        if (iCloseCount <= kCloseRefusals) {
            QMessageBox::warning(nullptr, uiText.strWarn, uiText.strScanning, QMessageBox::Ok);
            event->ignore();
            return;
        }
    }

    // The scan task must have ended before the controller's client and the
    // window's state go; a task that outlasts the bound is left to the exit.
    // A document job under way (a PDF join, an OFD package) stops at its
    // next step and shows nothing.
    windowJob::stopAll();
    // Before any wait of the close: a flood of connections is not taken
    // any more, and no push is left half written.
    shutPushHostForClose();
    // Its result gates the stop of the status query thread below, which is skipped when the scan
    // did not end.
    const bool scanEnded = endScanForClose();
    // Hidden first, so the window disappears while the waits below run.
    hide();
    if (bIsPushScan) {
        KIV_LOG_INFO("del tcp heart");
        slotTcpHeartRet(false, false);
    }
    if (pSetting && !pSetting->isHidden()) {
        KIV_LOG_INFO("close scanerSet");
        pSetting->close();
    }
    if (pPushScanRet && !pPushScanRet->isHidden()) {
        KIV_LOG_INFO("close formPushScan");
        pPushScanRet->close();
    }
    if (pSelfTestResult)
        pSelfTestResult->close();

    // The run flag is cleared, the thread is told to quit, and the close then blocks until the
    // thread has ended.
    picTask.bRun = false;
    picTask.quit();
    picTask.wait();
    stopOcrThread();
    // The waiting box is a window of its own and would keep the program alive.
    closeOcrWaitBox();

    KIV_LOG_INFO("do stop thread query status");
    if (pProtocol && scanEnded)
        pProtocol->exitWithStopThQuery();
    KIV_LOG_INFO("stop thread query status");

    // The monitor is deregistered before deletion, and the pointer is nulled so it is not freed
    // twice.
    if (pUsbHotPlug) {
        pUsbHotPlug->deregisterHotplugMonitorService();
        delete pUsbHotPlug;
        pUsbHotPlug = nullptr;
    }
    event->accept();
}

void MainWindow::closeWithoutRefusal()
{
    // Raising the count to kCloseRefusals makes closeEvent's increment pass it, e.g. 9 becomes 10,
    // so even a running scan no longer refuses the close.
    iCloseCount = qMax(iCloseCount, kCloseRefusals);
    close();
}

// The stop returns once the worker writes no file any more. An idle
// thread ends at once and is waited for; a run under way may be in a phase
// of the recogniser that no request reaches (a large page's layout analysis
// takes seconds), so its thread is not waited for: the destructor leaves it
// to the end of the process.
void MainWindow::stopOcrThread()
{
    // Nothing to do when no thread exists or it is not running.
    if (!pOcrThread || !pOcrThread->isRunning())
        return;
    KIV_LOG_INFO("stop ocr thread");
    // The stop goes through the direct connection set in init, before quit, so the worker gets it
    // even in the middle of a long run.
    emit doStopCreateOcr();
    pOcrThread->quit();
    if (bIsCreatingOcr) {
        KIV_LOG_INFO("ocr run told to stop, not waited for");
        return;
    }
    pOcrThread->wait();
}

// Frees what the window owns: the parameter sets, the progress timer, the worker thread, the OCR
// thread and the push result window. It then ends the close state, removes the log file when logs
// are not wanted, and deletes ui last.
MainWindow::~MainWindow()
{
    KIV_LOG_INFO("del MainWindow");
    delete pScanParam;
    pScanParam = nullptr;
    delete pScanParamCh;
    pScanParamCh = nullptr;
    delete pProgressTimer;
    pProgressTimer = nullptr;

    KIV_LOG_INFO("start detory thread");
    // The worker thread is stopped and waited for before its worker and the thread object are
    // deleted.
    if (pWorkerThread) {
        pWorkerThread->quit();
        pWorkerThread->wait();
    }
    delete pWorker;
    delete pWorkerThread;
    pWorker = nullptr;
    pWorkerThread = nullptr;

    // A close has already asked the thread to stop.
    if (!bClosingWindow)
        stopOcrThread();
    // A still-running OCR thread is not waited for; it is handed over to unfinishedThreads.
    if (pOcrThread && pOcrThread->isRunning()) {
        // Its worker deletes itself once the thread finishes.
        unfinishedThreads::leave(pOcrThread);
    } else if (pOcrThread) {
        // A thread that ran has deleted its worker on finishing.
        if (!pOcrThread->isFinished())
            delete pCreateOcr;
        delete pOcrThread;
    }
    pCreateOcr = nullptr;
    pOcrThread = nullptr;
    delete pPushScanRet;
    pPushScanRet = nullptr;

    // The close is over: a window made later in this process starts afresh.
    windowJob::endClose();
    // Unless logs are wanted, the log file is deleted as the window goes.
    if (!wekCommon::isNeedLogs()) {
        const QString logPath = wekCommon::getLogPath();
        if (!logPath.isEmpty() && QFile::exists(logPath))
            QFile::remove(logPath);
    }
    KIV_LOG_INFO("exit MainWindow");
    // ui goes last, after every step that touches the widgets.
    delete ui;
}
