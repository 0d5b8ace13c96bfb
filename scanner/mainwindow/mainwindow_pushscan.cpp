// Push-scan host and heartbeat control.
#include "mainwindow.h"

#include <QTimer>

void MainWindow::slotPushScan(bool bPushScan)
{
    Q_UNUSED(bPushScan);
}

void MainWindow::slotTcpHeartRet(bool bWork, bool bShowUi)
{
    Q_UNUSED(bWork);
    Q_UNUSED(bShowUi);
}

// The start-up tick runs once.
void MainWindow::slotInitTcpHeart()
{
    if (pStartTimer) {
        pStartTimer->stop();
        pStartTimer->deleteLater();
        pStartTimer = nullptr;
    }
}

void MainWindow::slotPushScanReadOver(QString strFilePath)
{
    Q_UNUSED(strFilePath);
}

void MainWindow::slotPushScanConToSer(int iConnet)
{
    Q_UNUSED(iConnet);
}
