// Scan run and progress: one scan call from the click to the handled result.
#include "mainwindow.h"

#include "QWaiting.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "mainwindow/scanFileName.h"
#include "protocol/protocolclient.h"
#include "test/formScanTest.h"
#include "test/scanTest.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>
#include <memory>

namespace {
constexpr int kProgressTickMs = 100;
constexpr int kProgressStep = 2;
// The bar waits this far short of its end until the result arrives.
constexpr int kProgressReserve = 10;
const QLatin1String kJpegFormat("jpeg");
} // namespace

void MainWindow::on_btnScan_clicked()
{
    ui->lineEditScanTime->clear();
    startScanTimer();
}

void MainWindow::startScanTimer()
{
    if (bClosingWindow) {
        KIV_LOG_WARN("window is closing, no scan started");
        return;
    }
    if (ui->lineWorkStatus->text().contains(uiText.strDisconnect)) {
        pProgressTimer->stop();
        ui->btnScan->setText(uiText.strScan);
        showMessagebox(uiText.strMessage, uiText.strNotConnected);
        return;
    }
    // The panel already wrote the password into the record; a password the
    // device would refuse never reaches it.
    if (refuseBadPdfPassword())
        return;

    ui->btnScan->setText(uiText.strScanning);
    // Empties the page view with its page lists and the produced-file list.
    clearAllPic();
    ui->lineWorkStatus->setText(uiText.strDeviceState + QLatin1Char(':') + uiText.strScanning);
    strScanFileName.clear();
    strLastOutFile.clear();
    iCurPageIndex = 0;
    pProgressTimer->start(kProgressTickMs);
    ui->progressBarScan->setValue(ui->progressBarScan->minimum());
    // No second scan, connection change or settings while this one runs.
    const QList<QWidget *> lockedButtons{ui->btnScan, ui->btnOfd, ui->btnOcr, ui->btnPort, ui->btnScanSet, ui->btnSet};
    for (QWidget *button : lockedButtons)
        button->setEnabled(false);
    QCoreApplication::processEvents();

    if (!strPicNamePrefix.isEmpty())
        pScanParam->FileName = strPicNamePrefix;
    const QString scanName =
        kivscan::scanOutputName(strPicNamePrefix, picNameInfos, pScanParam->FileName, QDateTime::currentDateTime());
    strScanFileName = pScanParam->FileName;
    pScanParam->FileName = scanName;
    pScanParam->ClientVersion = wekCommon::getHostName() + QStringLiteral("@wek_") + wekCommon::getExeVersion();
    KIV_LOG_INFO("scan file name {} client {}", scanName, pScanParam->ClientVersion);

    if (pScanParam->NextScanDialog)
        emit sigSetContinueEnable(!bContinueChosen);

    if (pProtocol)
        pProtocol->exitWithStopThQuery();
    emit sigSetUiIDScanEnabled(false);

    if (!idScanFrontStep()) {
        // The tips window was closed without its button: no scan, the window
        // comes back as after a scan that produced nothing.
        KIV_LOG_INFO("id card front side not confirmed, scan dropped");
        // No scan task follows to resume the polling stopped for it.
        if (pProtocol && !bClosingWindow)
            pProtocol->startQueryTh();
        finishScanCall({});
        return;
    }
    if (iManualDuplex > 0 && wekCommon::getIsManualScanDouble())
        pScanParam->FileFormat = kJpegFormat;

    if (!pProtocol) {
        KIV_LOG_ERROR("no scan controller, scan dropped");
        finishScanCall({});
        return;
    }
    // The task reads its own copy of the record: the window may change or
    // free its record while the task still runs (a forced close).
    const auto record = std::make_shared<KivScannerParam>(*pScanParam);
    protocolClient *controller = pProtocol;
    const QString outPath = strOutPutPath;
    const QString deviceInfo = strDeviceInfo;
    futureScan = QtConcurrent::run([controller, record, outPath, deviceInfo] {
        return controller->startScanTh(record.get(), true, outPath, deviceInfo);
    });
    waitForScanFinish(futureScan);
}

void MainWindow::waitForScanFinish(const QFuture<QVector<QString>> &future)
{
    QEventLoop loop;
    QFutureWatcher<QVector<QString>> watcher;
    connect(
        &watcher, &QFutureWatcherBase::finished, this,
        [this, &loop, &watcher] {
            const QVector<QString> files = watcher.result();
            loop.quit();
            finishScanCall(files);
        },
        Qt::DirectConnection);
    watcher.setFuture(future);
    loop.exec();
    KIV_LOG_INFO("scan wait ended");
}

void MainWindow::finishScanCall(const QVector<QString> &files)
{
    pScanParam->FileName = strScanFileName;
    KIV_LOG_INFO("scan call finished with {} files", files.size());
    if (!files.isEmpty()) {
        wekCommon::saveScanFilePath(files);
        // The panel counts the pictures produced, whatever the window's own
        // record asked for: the task may have scanned JPEG pages for it.
        for (const QString &file : files)
            emit sigSetScanCounts(QFileInfo(file).suffix(), true);
    }
    if (bClosingWindow) {
        KIV_LOG_INFO("window is closing, result not shown");
        return;
    }
    getOutPutFilePath(files);
}

void MainWindow::stepOne()
{
    const int stop = ui->progressBarScan->maximum() - kProgressReserve;
    if (ui->progressBarScan->value() < stop) {
        ui->progressBarScan->setValue(ui->progressBarScan->value() + kProgressStep);
        return;
    }
    ui->progressBarScan->setValue(stop);
    pProgressTimer->stop();
}

void MainWindow::getScanWaitUi(bool isShowUi)
{
    if (isShowUi) {
        delete pWaiting;
        pWaiting = new QWaiting(nullptr);
        pWaiting->setLabelShow(QStringLiteral("is scan.......(end auto exit)"), 18, false);
        pWaiting->show();
        return;
    }
    if (!pWaiting)
        return;
    pWaiting->close();
    delete pWaiting;
    pWaiting = nullptr;
}

void MainWindow::waitForUISync(const QFuture<int> &future)
{
    QEventLoop loop;
    QFutureWatcher<int> watcher;
    connect(
        &watcher, &QFutureWatcherBase::finished, this,
        [&loop, &watcher] {
            auto *verdict = new formScanTest(nullptr);
            verdict->init(watcher.result() != 0 ? 1 : 0);
            verdict->show();
            loop.quit();
        },
        Qt::DirectConnection);
    watcher.setFuture(future);
    loop.exec();
}

int MainWindow::doTestTask(const char *path)
{
    KIV_LOG_INFO("do test task {}", path ? path : "");
    scanTest checker;
    Q_UNUSED(checker);
    return -1;
}
