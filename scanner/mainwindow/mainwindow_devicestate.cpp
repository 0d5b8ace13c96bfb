// Device state display, device error texts and the window's small commands.
#include "mainwindow.h"

#include "aboutKivScanner.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "formPortChoose.h"
#include "kivmfpprotocol.h"
#include "ui_mainwindow.h"

#include <QMessageBox>

void MainWindow::getDeviceType(QString DeviceType, int traySelect)
{
    Q_UNUSED(DeviceType);
    Q_UNUSED(traySelect);
    // A device added by its address names its model only now; the settings
    // panel's choices follow that model.
    if (wekCommon::getDeviceIsManual()) {
        KIV_LOG_INFO("mamual device init ui show");
        if (pSetting && !pSetting->init(QString(), wekCommon::getDeviceInfo()))
            KIV_LOG_INFO("mamual device init ui show fail");
    }
}

void MainWindow::getScanStatusAll(KivMfpGetDeviceStateResult *kiv, bool isRestart)
{
    Q_UNUSED(isRestart);
    // The window owns every state reply it receives.
    delete kiv;
}

void MainWindow::getScanTime(int size, QString startTime, QString endTime, qlonglong scanTime)
{
    Q_UNUSED(size);
    Q_UNUSED(startTime);
    Q_UNUSED(endTime);
    Q_UNUSED(scanTime);
}

void MainWindow::showScanContinueUi() {}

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
    Q_UNUSED(trays);
    Q_UNUSED(error);
    Q_UNUSED(detail);
    return QString();
}

QString MainWindow::GetDeviceErrDescWz(TrayCurPages trays, int error, const QString &detail)
{
    Q_UNUSED(trays);
    Q_UNUSED(error);
    Q_UNUSED(detail);
    return QString();
}

QString MainWindow::GetDeviceErrDescEn(TrayCurPages trays, int error, const QString &detail)
{
    Q_UNUSED(trays);
    Q_UNUSED(error);
    Q_UNUSED(detail);
    return QString();
}

QString MainWindow::GetDeviceErrDescRussian(TrayCurPages trays, int error, const QString &detail)
{
    Q_UNUSED(trays);
    Q_UNUSED(error);
    Q_UNUSED(detail);
    return QString();
}

QString MainWindow::GetSnmpPaperSizeName(const QString &name)
{
    Q_UNUSED(name);
    return QString();
}

void MainWindow::on_btnAbout_clicked()
{
    // A new window on every click; it deletes itself when closed.
    (new aboutKivScanner(nullptr))->show();
}

void MainWindow::on_btnPort_clicked()
{
    if (pPortChoose)
        pPortChoose->show();
}
