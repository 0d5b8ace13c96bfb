// Scan result handling: the window back from its scanning state, the crop of
// the first picture, the second steps of ID-card and manual duplex scans,
// the one platen retry, the page view and the self-test.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "common/wekcommon.h"
#include "formCacelScan.h"
#include "mainwindow/pageReduction.h"
#include "mainwindow/scanErrorCodes.h"
#include "picConvert/pictureReader.h"
#include "test/formScanTest.h"
#include "test/scanTest.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QSaveFile>
#include <QTimer>
#include <vector>

namespace {
// Empty results with a scan parameter error retried in one run of the program.
constexpr int kParamErrorRetries = 1;
constexpr int kCropQuality = 100;
// The preview the region was drawn on has 100 dpi; 0 dpi means 200.
constexpr int kPreviewDpi = 100;
constexpr int kDefaultCropScale = 2;
constexpr int kSelfTestThreshold = -30;
const QLatin1String kTestModeOn("YES");
const QLatin1String kSelfTestLanguage("chinese");
} // namespace

void MainWindow::getOutPutFilePath(QVector<QString> vecFilePath)
{
    const QString status = ui->lineWorkStatus->text();
    emit sigSetUiIDScanEnabled(true);
    if (!status.contains(uiText.strDisconnect))
        ui->lineWorkStatus->setText(uiText.strDeviceState + QLatin1Char(':') + uiText.strIdle);
    if (pCancelWait) {
        pCancelWait->close();
        ui->btnCancelScan->setEnabled(true);
    }
    if (pCancelTimer)
        pCancelTimer->stop();
    pProgressTimer->stop();

    const int resolution = pScanParam->Resolution;
    vecScanFiles = vecFilePath;
    ui->btnScan->setText(uiText.strScanEnd);
    if (vecScanFiles.isEmpty()) {
        handleEmptyResult();
        return;
    }

    strLastOutFile = vecScanFiles.first();
    dstFileSuffix = QFileInfo(strLastOutFile).suffix();
    if (kivpages::isJpegKind(dstFileSuffix)) {
        if (bCutRectSet)
            cropFirstPicture(resolution);
    } else {
        bCutRectSet = false;
    }
    bLocalPic = false;

    if (iIdScanState == 2) {
        // The back side is asked for and scanned, with its own result
        // handling, before the emit returns.
        emit sigIDScanDoSencondScan();
    } else if (iIdScanState == 3) {
        iIdScanState = 1;
        idScanjpgCovert();
        strLastOutFile = vecScanFiles.value(0);
        startImageProc(strLastOutFile);
    } else if (iIdScanState == 0 && iManualDuplex <= 0) {
        startImageProc(strLastOutFile);
    }

    // After the front pass: the reverse-side prompt and the reverse pass;
    // after the reverse pass: the merge. Neither once the window closes.
    if (!bClosingWindow)
        manualDuplexStep();

    ui->progressBarScan->setValue(ui->progressBarScan->maximum());
    ui->btnScan->setEnabled(true);
    ui->btnScan->setText(uiText.strScan);
    ui->btnPort->setEnabled(true);
    ui->btnScanSet->setEnabled(true);
    ui->btnSet->setEnabled(true);
    ui->btnOfd->setEnabled(true);
    ui->btnOcr->setEnabled(true);

    // A close that came while the pages were listed opens no verdict window.
    if (!bClosingWindow && !vecScanFiles.isEmpty() && kivpages::isJpegKind(dstFileSuffix)
        && strTestMode.toUpper() == kTestModeOn && strLanguage == kSelfTestLanguage)
        runScanSelfTest();
}

void MainWindow::handleEmptyResult()
{
    ui->progressBarScan->setValue(ui->progressBarScan->minimum());
    if (iIdScanState > 0)
        iIdScanState = 1;
    if (iManualDuplex > 0)
        iManualDuplex = 1;

    const bool paramError = kivscan::isParamError(iLastScanErr);
    if (paramError) {
        ++iCreateFailCount;
        iLastScanErr = -1;
        KIV_LOG_INFO("scan parameter error, failures {}", iCreateFailCount);
        // The error display switched an automatic source to the platen.
        if (iCreateFailCount <= kParamErrorRetries)
            startScanTimer();
    }
    ui->btnScan->setEnabled(true);
    ui->btnScan->setText(uiText.strScan);
    ui->btnPort->setEnabled(true);
    ui->btnScanSet->setEnabled(true);
    ui->btnSet->setEnabled(true);
    if (paramError)
        return;
    ui->btnOfd->setEnabled(true);
    ui->btnOcr->setEnabled(true);
}

void MainWindow::cropFirstPicture(int resolution)
{
    bCutRectSet = false;
    const QString source = vecScanFiles.first();
    QRect area = rectCut;
    if (!wekCommon::checkIsRightDevice(wekCommon::getHb7(), wekCommon::getDeviceName())) {
        const int scale = resolution == 0 ? kDefaultCropScale : resolution / kPreviewDpi;
        area = QRect(rectCut.left() * scale, rectCut.top() * scale, rectCut.width() * scale,
                     rectCut.height() * scale);
    }
    // The record's name may hold folders (a template is any file): the cut
    // file stays in the output folder.
    const QString target = strOutPutPath + QLatin1Char('/') + QFileInfo(pScanParam->FileName).fileName()
                           + QStringLiteral("-cut.") + dstFileSuffix;
    KIV_LOG_INFO("crop {} to {} at {} {} {} {}", source, target, area.left(), area.top(), area.width(),
                 area.height());

    // The scan is deleted only once a crop with pixels has been written.
    if (area.isEmpty()) {
        KIV_LOG_WARN("crop region is empty at {} dpi, scan kept", resolution);
        return;
    }
    // Through the picture reader, as every decode; memory that runs out
    // keeps the scan as an unreadable picture does.
    QImage part;
    if (!kivguard::guarded("crop", [&] {
            part = picconv::readPicture(source).copy(area);
            return !part.isNull();
        })) {
        KIV_LOG_WARN("crop source {} not readable, scan kept", source);
        return;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !part.save(&file, "jpg", kCropQuality) || !file.commit()) {
        KIV_LOG_WARN("crop {} not written, scan kept", target);
        return;
    }
    QFile::remove(source);
    vecScanFiles = {target};
    strLastOutFile = target;
}

void MainWindow::runScanSelfTest()
{
    const QString configPath = strAppDir + QLatin1Char('/') + strTestCfgName;
    const QString resultPath = strOutPutPath + QLatin1Char('/') + strTestOutPicName;
    if (!QFile::exists(configPath)) {
        QMessageBox::warning(nullptr, uiText.strWarn, uiText.strNoFind + QLatin1Char(' ') + configPath,
                             QMessageBox::Ok);
        return;
    }
    int upper = kSelfTestThreshold;
    int lower = kSelfTestThreshold;
    QRect roi;
    if (pSetting) {
        const QList<QString> thresholds = pSetting->getScanTestPar();
        if (thresholds.size() == 2) {
            upper = thresholds.at(0).toInt();
            lower = thresholds.at(1).toInt();
        }
        pSetting->getScanTestRoi(roi);
    }
    cv::Rect region(roi.left(), roi.top(), roi.right() - roi.left() + 1, roi.bottom() - roi.top() + 1);

    QFile config(configPath);
    if (!config.open(QIODevice::ReadOnly | QIODevice::Text)) {
        KIV_LOG_WARN("Failed to open file.");
        return;
    }
    QByteArray configText = config.readAll();
    config.close();

    QByteArray picture = vecScanFiles.first().toUtf8();
    QByteArray result = resultPath.toUtf8();
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Point> points;
    scanTest checker;
    const int verdict =
        checker.image_scan_test(picture.data(), upper, lower, result.data(), region, contours, points, configText.data());
    KIV_LOG_INFO("scan self test of {} gives {}", vecScanFiles.first(), verdict);
    if (pSelfTestResult)
        pSelfTestResult->close();
    auto *window = new formScanTest(nullptr);
    window->init(verdict == 0 ? 0 : 1);
    window->show();
    pSelfTestResult = window;
}
