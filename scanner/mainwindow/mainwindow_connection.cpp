// Connection changes and USB hot-plug.
#include "mainwindow.h"

bool MainWindow::slotGetPortUiResult(QString strUseType, QString strType, QString strOriInfos, QString strShowInfos)
{
    Q_UNUSED(strUseType);
    Q_UNUSED(strType);
    Q_UNUSED(strOriInfos);
    Q_UNUSED(strShowInfos);
    return false;
}

void MainWindow::slotInitWinUsb() {}

void MainWindow::slotInitWinUsbCheck() {}

void MainWindow::registerUsbDevice() {}

void MainWindow::registerLinuxUsbDevice() {}

void MainWindow::deviceHotplugSlot(bool isAttached)
{
    Q_UNUSED(isAttached);
}

void MainWindow::wakeOnLAN(QString mac)
{
    Q_UNUSED(mac);
}
