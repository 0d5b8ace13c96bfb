// Device state display, device error texts and the window's small commands.
#include "mainwindow.h"

#include "QWaiting.h"
#include "aboutKivScanner.h"
#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "formPortChoose.h"
#include "formScanContiue.h"
#include "kivmfpprotocol.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QMutexLocker>
#include <QTimer>
#include <memory>

namespace {
// Sources reported as this word are left out of the page size line.
const QLatin1String kUnknownSource("unknown");
// Trays 1 to 5 map to bits 0 to 4 of TraySelect; the tray texts, the sheet counts and the none
// test all use this count.
constexpr int kTrayCount = 5;

QString percent(int value)
{
    // For example 42 gives "42%"; the value is not clamped, so a negative or over-100 reading is
    // shown as it comes.
    return QString::number(value) + QLatin1Char('%');
}
} // namespace

// Slot for protocolClient::sendDeviceType. It stores the tray selection and the colour kind under
// mutexDeviceType, sets bDeviceTypeGot and redraws the version line in black. For some models it
// also hides the cancel button.
void MainWindow::getDeviceType(QString DeviceType, int traySelect)
{
    KIV_LOG_INFO("get init msg from server");
    QMutexLocker lock(&mutexDeviceType);
    iTraySelect = traySelect;
    bDeviceTypeGot = true;
    // getScanStatusAll reads iDeviceType to pick the toner line: kind 1 lists four toner levels,
    // kind 2 only black.
    iDeviceType = deviceColourKind(DeviceType);

    const QString model = wekCommon::getDeviceName();
    const QString line = deviceStatusLine();
    // The device answered: the line no longer warns of a missing device.
    ui->laVer->setPalette(paletteBlack);
    ui->laVer->setText(line);
    KIV_LOG_INFO("version line is {}", line);

    // Manual devices re-initialise the settings window with the device info; a false result is
    // only logged.
    if (wekCommon::getDeviceIsManual()) {
        KIV_LOG_INFO("mamual device init ui show");
        // An R7700 model hides the cancel button here whatever the connection type.
        if (wekCommon::checkIsRightDevice(wekCommon::getR7700(), model))
            ui->btnCancelScan->hide();
        if (pSetting && !pSetting->init(QString(), wekCommon::getDeviceInfo()))
            KIV_LOG_WARN("mamual device init ui show fail");
    } else {
        KIV_LOG_INFO("not need update set ui");
        // Other devices hide it only for a Wz model on a non-network connection; otherwise the
        // visibility set by checkConnectType stays.
        if (strConnectType != NET_CONNECT && wekCommon::checkIsRightDevice(wekCommon::getWz(), model))
            ui->btnCancelScan->hide();
    }
}

// Slot for protocolClient::sendScanStatus. It fills the page-size, work, error, toner and tray
// fields from the reply, or marks the device offline when the reply is null.
void MainWindow::getScanStatusAll(KivMfpGetDeviceStateResult *kiv, bool isRestart)
{
    // The window owns the reply from here on, on every path.
    const std::unique_ptr<KivMfpGetDeviceStateResult> reply(kiv);
    const int deviceKind = iDeviceType;

    // A null reply means no status arrived. The work line turns red and reads disconnected, the
    // progress bar drops to its minimum and the progress timer stops. A modal warning is shown
    // before returning.
    if (!reply) {
        KIV_LOG_WARN("not get device scan status then return");
        setStatusColour(ui->lineWorkStatus, paletteRed);
        ui->lineWorkStatus->setText(uiText.strDeviceState + QLatin1Char(':') + uiText.strDisconnect);
        ui->progressBarScan->setValue(ui->progressBarScan->minimum());
        if (pProgressTimer)
            pProgressTimer->stop();
        QMessageBox::warning(this, uiText.strWarn, uiText.strDeviceOffline, QMessageBox::Ok);
        return;
    }

    // On a Windows USB restart, the waiting box, if one exists, is closed once a status reply
    // arrives.
    if (strConnectType == WIN_USB_CONNECT && isRestart && pWaiting)
        pWaiting->close();

    const QString model = wekCommon::getDeviceName();
    QString pageSizes = uiText.strPage + QLatin1Char(':');
    // Hb7 models show only the bare page label; other models add each source that is not
    // "unknown".
    if (!wekCommon::checkIsRightDevice(wekCommon::getHb7(), model)) {
        if (reply->PlatenSource != kUnknownSource)
            pageSizes += QLatin1Char(' ') + uiText.strPlaten + QLatin1Char(':') + reply->PlatenSource;
        if (reply->FeederSource != kUnknownSource)
            pageSizes += QLatin1Char(' ') + uiText.strFeeder + QStringLiteral(" :") + reply->FeederSource;
    }
    ui->tePageSizePlaten->setPlainText(pageSizes);

    KIV_LOG_INFO("device state is {}", reply->DeviceState);
    // Matched through toUpper, so case does not matter; an unmatched word is shown as the device
    // sent it, e.g. "busy" stays "busy".
    const QString word = reply->DeviceState.toUpper();
    QString state = reply->DeviceState;
    if (word == QLatin1String("RUN"))
        state = uiText.strRun;
    else if (word == QStringLiteral("空闲") || word == QLatin1String("DOWN"))
        state = uiText.strIdle;
    else if (word == QLatin1String("WARN") || word == QStringLiteral("警告"))
        state = uiText.strWarn;
    else if (word == QLatin1String("SLEEP"))
        state = uiText.strSleep;
    // An empty state word leaves the work, error, toner and tray fields showing the previous
    // reply.
    if (state.isEmpty()) {
        KIV_LOG_WARN("device state error");
        return;
    }
    // While the scan button reads the scanning text, the work line keeps showing scanning instead
    // of the device state.
    const bool scanning = ui->btnScan->text() == uiText.strScanning;
    ui->lineWorkStatus->setText(uiText.strDeviceState + QLatin1Char(':') + (scanning ? uiText.strScanning : state));

    // Only trays 1 to 4 go to the error texts; tray 5 appears only in the tray list below.
    const TrayCurPages trays{QString::number(reply->Tray1CurPages), QString::number(reply->Tray2CurPages),
                             QString::number(reply->Tray3CurPages), QString::number(reply->Tray4CurPages)};
    QString error;
    // The error text follows the interface language. In Chinese, models listed in strWzModels use
    // the Wz text, which ignores the tray counts and the service detail.
    switch (uiLanguageOf(strLanguage)) {
    case UiLanguage::English:
        error = GetDeviceErrDescEn(trays, reply->DeviceError, reply->ServiceErr);
        break;
    case UiLanguage::Russian:
        error = GetDeviceErrDescRussian(trays, reply->DeviceError, reply->ServiceErr);
        break;
    case UiLanguage::Chinese:
        if (wekCommon::checkIsRightDevice(strWzModels, model))
            error = GetDeviceErrDescWz(trays, reply->DeviceError, reply->ServiceErr);
        else
            error = GetDeviceErrDesc(trays, reply->DeviceError, reply->ServiceErr);
        break;
    }
    KIV_LOG_INFO("error status is {} DeviceErrorEx is {}", error, reply->DeviceErrorEx);
    // Red marks a non-empty error text; an empty one returns the line to black.
    setStatusColour(ui->lineErrorStatus, error.isEmpty() ? paletteBlack : paletteRed);
    ui->lineErrorStatus->setText(uiText.strErrState + QLatin1Char(':') + error);
    setStatusColour(ui->lineWorkStatus, paletteBlack);

    QString toner = uiText.strTonerVolumn + QStringLiteral(": ");
    // Kind 1 lists black, cyan, magenta and yellow levels, kind 2 only black; any other kind shows
    // a fixed placeholder word.
    if (deviceKind == 1)
        toner += uiText.strBlack + percent(reply->BwTonerVolumn) + QLatin1Char(' ') + uiText.strCyan
                 + percent(reply->CTonerVolumn) + QLatin1Char(' ') + uiText.strMagenta + percent(reply->MTonerVolumn)
                 + QLatin1Char(' ') + uiText.strYellow + percent(reply->YTonerVolumn);
    else if (deviceKind == 2)
        toner += uiText.strBlack + percent(reply->BwTonerVolumn);
    else
        toner += QStringLiteral("unkown");
    ui->lineCartridgesStatus->setText(toner);

    GetSnmpPaperSizeName(reply->TrayManualSize); // the manual tray is not shown
    const QString paperWords[kTrayCount] = {reply->Tray1PaperSize, reply->Tray2PaperSize, reply->Tray3PaperSize,
                                            reply->Tray4PaperSize, reply->Tray5PaperSize};
    const int sheets[kTrayCount] = {reply->Tray1CurPages, reply->Tray2CurPages, reply->Tray3CurPages,
                                    reply->Tray4CurPages, reply->Tray5CurPages};
    QString trayText;
    // Example: TraySelect 5 (binary 101) lists tray 1 and tray 3, and a tray holding at least one
    // sheet reads as having paper.
    for (int i = 0; i < kTrayCount; ++i) {
        if ((reply->TraySelect & (1 << i)) == 0)
            continue;
        if (i > 0)
            trayText += QLatin1Char('\n');
        trayText += uiText.strPaperSize + QString::number(i + 1) + QLatin1Char(':')
                    + (sheets[i] >= 1 ? uiText.strHasPaper : uiText.strPaperless) + uiText.strType
                    + GetSnmpPaperSizeName(paperWords[i]);
    }
    // When none of the five low bits is set, the whole text becomes the single none line; higher
    // bits are ignored.
    if ((reply->TraySelect & ((1 << kTrayCount) - 1)) == 0)
        trayText = uiText.strPaperSize + QLatin1Char(':') + uiText.strNone;
    ui->teTrayStatus->setPlainText(trayText);
    KIV_LOG_INFO("getScanStatusAll finish....");
}

// Colours a status field twice: through its palette, and through a style sheet that holds the
// palette's Text colour, e.g. red gives "color:#ff0000;".
void MainWindow::setStatusColour(QWidget *field, const QPalette &palette)
{
    field->setPalette(palette);
    // The skins' rule for the status fields sets "color", which wins over the
    // palette; the field's own sheet wins over the window's.
    const QString sheet = QStringLiteral("color:%1;").arg(palette.color(QPalette::Text).name());
    // Skips setting an identical sheet, which would make Qt re-polish the field on every status
    // reply.
    if (field->styleSheet() != sheet)
        field->setStyleSheet(sheet);
}

// Shows one line per finished scan with the size, the start and end times and the scan time, e.g.
// "3: t1 --> t2 <label> 1200ms".
void MainWindow::getScanTime(int size, QString startTime, QString endTime, qlonglong scanTime)
{
    ui->lineEditScanTime->setText(QString::number(size) + QStringLiteral(": ") + startTime + QStringLiteral(" --> ")
                                  + endTime + QLatin1Char(' ') + uiText.strScanTime + QLatin1Char(' ')
                                  + QString::number(scanTime) + QStringLiteral("ms"));
}

void MainWindow::showScanContinueUi()
{
    pScanContinue = formScanContiue::getInstance();
    // Made anew for every batch; getUiChooseResult removes it again.
    connect(pScanContinue, &formScanContiue::sendUiChooseResult, this, &MainWindow::getUiChooseResult);
    pScanContinue->show();
}

void MainWindow::getScanBtnIsUse(bool bUse)
{
    ui->btnScan->setEnabled(bUse);
}

void MainWindow::showMessagebox(QString title, QString text)
{
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
}

QString MainWindow::GetDeviceErrDesc(TrayCurPages trays, int error, const QString &detail)
{
    // The Chinese text also gets the tray selection stored by getDeviceType.
    return deviceErrorText(UiLanguage::Chinese, trays, error, detail, iTraySelect);
}

QString MainWindow::GetDeviceErrDescWz(TrayCurPages trays, int error, const QString &detail)
{
    Q_UNUSED(trays);
    Q_UNUSED(detail);
    return deviceErrorTextWz(error);
}

QString MainWindow::GetDeviceErrDescEn(TrayCurPages trays, int error, const QString &detail)
{
    return deviceErrorText(UiLanguage::English, trays, error, detail, iTraySelect);
}

QString MainWindow::GetDeviceErrDescRussian(TrayCurPages trays, int error, const QString &detail)
{
    return deviceErrorText(UiLanguage::Russian, trays, error, detail, iTraySelect);
}

QString MainWindow::GetSnmpPaperSizeName(const QString &name)
{
    return paperSizeDisplayName(name);
}

void MainWindow::on_btnAbout_clicked()
{
    // A new window on every click; it deletes itself when closed.
    (new aboutKivScanner(nullptr))->show();
}

void MainWindow::on_btnPort_clicked()
{
    // pPortChoose is null until init fetches the port window, so a click before that does nothing.
    if (pPortChoose)
        pPortChoose->show();
}
