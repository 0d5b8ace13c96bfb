// Continue answers of a continuous platen scan, scan error messages and the
// device state word of the status line.
#include "mainwindow.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "formCacelScan.h"
#include "formScanContiue.h"
#include "mainwindow/scanErrorCodes.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {
// The only answer that continues; any other text is taken as the answer to stop.
const QLatin1String kAnswerContinue("scanContinue");
// A cancelled task; the text that comes with it differs by language.
constexpr int kTaskCancelled = 9;
constexpr int kVersionPointSize = 10;
const QLatin1String kAutoSource("auto");
const QLatin1String kPlatenSource("platen");
} // namespace

void MainWindow::getUiChooseResult(QString str)
{
    // Cleared first, so only the stop branch leaves it set.
    bContinueChosen = false;
    pScanContinue = formScanContiue::getInstance();
    // Each prompt delivers one answer; the next prompt connects anew.
    disconnect(pScanContinue, &formScanContiue::sendUiChooseResult, this, &MainWindow::getUiChooseResult);
    KIV_LOG_INFO("continue scan answer {}", str);
    // Both branches scan again. With NextScanDialog set, startScanTimer emits
    // sigSetContinueEnable(!bContinueChosen), so after a stop answer the continue choice is
    // offered as disabled.
    if (str == kAnswerContinue) {
        emit sendScanCotinueUiResult(false);
        startScanTimer();
        return;
    }
    bContinueChosen = true;
    if (pScanParam->NextScanDialog)
        emit sigSetContinueEnable(false);
    emit sendScanCotinueUiResult(true);
    startScanTimer();
}

void MainWindow::slotShowScanErrMsgUi(QString strMsg, int iErrcode)
{
    KIV_LOG_INFO("scan error {} {}", iErrcode, strMsg);
    // A cancelled task also ends the cancel wait, which would otherwise stay open.
    if (iErrcode == kTaskCancelled) {
        if (pCancelWait)
            pCancelWait->close();
        if (pCancelTimer)
            pCancelTimer->stop();
    }
    ui->progressBarScan->setValue(ui->progressBarScan->minimum());
    pProgressTimer->stop();
    if (pScanParam->NextScanDialog)
        emit sigSetContinueEnable(false);
    // Kept so that the handling of the result can see which error ended this scan.
    iLastScanErr = iErrcode;

    // On a parameter error from the automatic source, the source is switched to platen and no box
    // is shown.
    if (pScanParam->OriginalSource == kAutoSource && kivscan::isParamError(iErrcode)) {
        // No box: the result handling scans again, from the platen.
        KIV_LOG_INFO("scan parameter error from the automatic source, platen next");
        pScanParam->OriginalSource = kPlatenSource;
        return;
    }
    if (bClosingWindow)
        return;
    // A modal box with one Yes button; exec blocks until the user answers it.
    QMessageBox box(QMessageBox::Warning, uiText.strTip, strMsg);
    box.addButton(uiText.strYes, QMessageBox::YesRole);
    box.exec();
}

void MainWindow::getScanErrorCode(QString deviceCode, QString errorCode)
{
    // QString::toInt gives 0 for text that is not a number, so only a positive numeric code sends
    // a running manual duplex job back to pass 1.
    if (!errorCode.isEmpty() && errorCode.toInt() > 0 && iManualDuplex > 0) {
        // A manual duplex job starts again with the front pass.
        iManualDuplex = 1;
    }
    ui->btnScan->setText(uiText.strScan);

    // A disconnected device resets the page label, the progress bar and the version label, which
    // turns red.
    if (deviceCode.contains(uiText.strDisconnect)) {
        KIV_LOG_WARN("device disconnected: {}", errorCode);
        ui->tePageSizePlaten->setText(uiText.strPage + QLatin1Char(':'));
        ui->progressBarScan->setValue(ui->progressBarScan->minimum());
        pProgressTimer->stop();
        if (!bClosingWindow)
            QMessageBox::warning(this, uiText.strWarn, errorCode + QLatin1Char(' ') + uiText.strDeviceOffline,
                                 QMessageBox::Ok);
        ui->laVer->setPalette(paletteRed);
        fontStatus.setPointSize(kVersionPointSize);
        ui->laVer->setFont(fontStatus);
        ui->laVer->setText(QStringLiteral("%1 %2 %3 ").arg(strConnectType, uiText.strClientVersion, strVersion)
                           + uiText.strNotConnected);
        ui->lineWorkStatus->setText(uiText.strDeviceState + QLatin1Char(':') + uiText.strDisconnect);
        return;
    }
    if (!errorCode.isEmpty()) {
        ui->progressBarScan->setValue(ui->progressBarScan->minimum());
        pProgressTimer->stop();
    }
    // For the "none" state the status line keeps its previous text and colour.
    if (deviceCode == uiText.strNone)
        return;
    // Black only while the state is "run"; every other state is shown in red.
    setStatusColour(ui->lineWorkStatus, deviceCode == uiText.strRun ? paletteBlack : paletteRed);
    ui->lineWorkStatus->setText(uiText.strDeviceState + QLatin1Char(':') + deviceCode);
}
