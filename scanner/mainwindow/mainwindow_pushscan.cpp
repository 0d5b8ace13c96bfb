// Push-scan host and heartbeat control: the push server, a receiver for each
// connection the device opens, and the heartbeat that tells the device where
// to push.
#include "mainwindow.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "formShowPushScanRet.h"
#include "pushScan/pushScanAcceptor.h"
#include "pushScan/pushScanHost.h"
#include "pushScan/pushScanRecvFile.h"
#include "pushScan/thTcpHeart.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QAbstractButton>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace {
// A stop waits for the connection report of a heartbeat that is still
// connecting, in steps; the heartbeat gives up connecting after 5000 ms.
constexpr int kReportWaitStepMs = 500;
constexpr int kReportWaitSteps = 12;
} // namespace

// The start-up tick runs once.
void MainWindow::slotInitTcpHeart()
{
    KIV_LOG_INFO("slot init tcp heart");
    if (strConnectType != NET_CONNECT) {
        const QString modelType = wekCommon::getDeviceModeType();
        KIV_LOG_INFO("strModelType is {}", modelType);
        iDeviceType = deviceColourKind(modelType);
        if (iDeviceType == 1)
            KIV_LOG_INFO("set color show");
    }
    for (const QAbstractButton *button : std::initializer_list<const QAbstractButton *>{ui->btnSet, ui->btnOpenCfg, ui->btnSaveCfg, ui->btnOfd, ui->btnOcr,
                                      ui->btnSaveFile, ui->btnOpenFile, ui->btnDelFiles})
        KIV_LOG_INFO("ui {} size {} {}", button->objectName(), button->width(), button->height());

    if (pStartTimer) {
        pStartTimer->stop();
        pStartTimer->deleteLater();
        pStartTimer = nullptr;
    }

    if (strConnectType == NET_CONNECT) {
        if (kivcfg::isOn(kivcfg::OpenPushScan, strOpenPushScan)) {
            KIV_LOG_INFO("start tcp heart");
            slotPushScan(true);
        } else {
            KIV_LOG_INFO("not start tcp heart");
        }
    } else {
        bIsPushScan = false;
        KIV_LOG_INFO("only net connect use push scan");
    }
}

void MainWindow::slotPushScan(bool bPushScan)
{
    if (!bPushScan) {
        bIsPushScan = false;
        KIV_LOG_INFO("stop push scan");
        slotTcpHeartRet(false, true);
        return;
    }
    // Also while a stop still waits for the heartbeat's report.
    if (pPushServer || pHeartThread) {
        KIV_LOG_INFO("push scan is already on");
        return;
    }

    bIsPushScan = true;
    KIV_LOG_INFO("start tcpheart and tcpserver get file");
    // Push scan serves the device the heartbeat reports to, until it is
    // switched off: a later device change leaves the running heartbeat with
    // its device, so pushes from that device must still be taken.
    const QString pushDevice = strDeviceIp;
    // The device is told the port only once something listens on it.
    pPushServer = new QTcpServer(this);
    // The acceptor and its receivers outlive the server while pushes are
    // under way, and end with the window.
    auto *acceptor = new pushScanAcceptor(
        this, pPushServer, QHostAddress(pushDevice), [this] { return QStringLiteral("%1/").arg(strOutPutPath); },
        [this](pushScanRecvFile *receiver) { preparePushReceiver(receiver); });
    pPushAcceptor = acceptor;
    connect(acceptor, &pushScanAcceptor::sigForeignPeerRefused, this, [this, pushDevice](const QString &peer) {
        if (formShowPushScanRet *results = pushResultWindow())
            results->addRefused(peer, pushDevice);
    });
    usPushPort = pushScanHost::listenOnDrawnPort(*pPushServer, QHostAddress(QHostAddress::Any));
    if (usPushPort == 0) {
        KIV_LOG_ERROR("push scan found no port to listen on: {}", pPushServer->errorString());
        dropPushServer();
        bIsPushScan = false;
        warnPushScanOff();
        return;
    }
    KIV_LOG_INFO("listen port is {}", usPushPort);

    pHeartThread = new QThread(nullptr);
    pTcpHeart = new thTcpHeart(pushDevice, nullptr);
    pTcpHeart->setPort(QString::number(usPushPort));
    const int run = ++iHeartRun;
    iHeartConnect = 0;
    connect(this, &MainWindow::sigStartTcpHeart, pTcpHeart, &thTcpHeart::connectedToServer);
    connect(this, &MainWindow::sigStopTcpHeart, pTcpHeart, &thTcpHeart::slotStopTcpHeart);
    connect(pTcpHeart, &thTcpHeart::signalTcpHeartNotWork, this, [this, run](bool bWork, bool bShowUi) {
        if (run == iHeartRun)
            slotTcpHeartRet(bWork, bShowUi);
    });
    connect(pTcpHeart, &thTcpHeart::signalTcpHeartConToSer, this, [this, run](int iConnect) {
        if (run == iHeartRun)
            slotPushScanConToSer(iConnect);
    });

    // Other links never tell the device the port.
    bHeartStarted = strConnectType == NET_CONNECT;
    if (bHeartStarted) {
        pushScanHost::runHeartbeat(pTcpHeart, pHeartThread);
        emit sigStartTcpHeart();
    }
}

void MainWindow::preparePushReceiver(pushScanRecvFile *receiver)
{
    pPushRecv = receiver;
    connect(receiver, &pushScanRecvFile::over, this, &MainWindow::slotPushScanReadOver);
    connect(receiver, &pushScanRecvFile::sigNotStored, this, [this](const QString &name, const QString &reason) {
        if (formShowPushScanRet *results = pushResultWindow())
            results->addNotStored(name, reason);
    });
    connect(receiver, &pushScanRecvFile::sigFolderNotMade, this,
            [this](const QString &name, const QString &folder, const QString &reason) {
                if (formShowPushScanRet *results = pushResultWindow())
                    results->addFolderNotMade(name, folder, reason);
            });
    connect(receiver, &pushScanRecvFile::sigRecvEnded, this, [this](pushScanRecvFile *ended) {
        if (pPushRecv == ended)
            pPushRecv = nullptr;
    });
}

// The receiver that reported deletes itself; receivers of other connections
// go on.
void MainWindow::slotPushScanReadOver(QString strFilePath)
{
    KIV_LOG_INFO("pushscan finish file save in {}", strFilePath);
    if (formShowPushScanRet *results = pushResultWindow())
        results->addPicPath(strFilePath);
}

formShowPushScanRet *MainWindow::pushResultWindow()
{
    if (pPushScanRet && !pPushScanRet->isActiveWindow())
        pPushScanRet->show();
    return pPushScanRet;
}

void MainWindow::slotPushScanConToSer(int iConnet)
{
    iHeartConnect = iConnet;
    KIV_LOG_INFO("tcp heart connect state {}", iConnet);
}

void MainWindow::slotTcpHeartRet(bool bWork, bool bShowUi)
{
    KIV_LOG_WARN("get tcp hert msg");
    if (bWork) {
        bIsPushScan = true;
        KIV_LOG_INFO("tcp heart is work");
        return;
    }

    // A heartbeat still connecting reports how that ended before it can be
    // stopped; only the one this switch-on started can report at all.
    const int run = iHeartRun;
    for (int step = 0; bHeartStarted && iHeartConnect == 0 && step < kReportWaitSteps; ++step) {
        KIV_LOG_INFO("wait tcp thread ret");
        wekCommon::kivSleepMs(kReportWaitStepMs);
        if (run != iHeartRun) {
            KIV_LOG_INFO("push scan was switched on again meanwhile");
            return;
        }
    }
    KIV_LOG_WARN("get tcp ret msg");
    bIsPushScan = false;
    KIV_LOG_INFO("tcp heart is not work then stop");
    if (!pHeartThread) {
        KIV_LOG_INFO("qthTcpHeart is already del then ret");
        return;
    }
    stopHeartbeat();

    KIV_LOG_INFO("show ver {}", wekCommon::getServerVersion());
    KIV_LOG_INFO("stop listen {}", usPushPort);
    dropPushServer();
    if (bShowUi)
        warnPushScanOff();
}

void MainWindow::dropPushServer()
{
    // Deleted now, not later: a close waits in event loops of its own, where
    // a server only closed would still be asked by the acceptor's timers.
    // Its acceptor hears of it and closes the connections that wait.
    delete pPushServer;
    pPushServer = nullptr;
}

void MainWindow::shutPushHostForClose()
{
    dropPushServer();
    if (pPushAcceptor)
        pPushAcceptor->shutDown();
}

void MainWindow::stopHeartbeat()
{
    emit sigStopTcpHeart();
    disconnect(this, nullptr, pTcpHeart, nullptr);
    if (bHeartStarted) {
        // The heartbeat is deleted on its thread as the thread finishes, and
        // the thread after that.
        pHeartThread->requestInterruption();
        pHeartThread->quit();
    } else {
        delete pTcpHeart;
        delete pHeartThread;
    }
    KIV_LOG_INFO("tcp heart thread del");
    pHeartThread = nullptr;
    pTcpHeart = nullptr;
    bHeartStarted = false;
}

// Push scan is off against the user's choice: the panel's box goes off (and
// with it the configuration), and the user is told.
void MainWindow::warnPushScanOff()
{
    emit sigSetUiPushScan(false);
    QMessageBox::warning(nullptr, uiText.strTip,
                         uiText.strPushScanDisconnect + QLatin1Char(' ') + wekCommon::getServerVersion(),
                         QMessageBox::Ok);
}
