// Scan run and progress.
#include "mainwindow.h"

void MainWindow::on_btnScan_clicked() {}

void MainWindow::stepOne() {}

void MainWindow::getScanWaitUi(bool isShowUi)
{
    Q_UNUSED(isShowUi);
}

void MainWindow::startScanTimer() {}

void MainWindow::waitForScanFinish(const QFuture<QVector<QString>> &future)
{
    Q_UNUSED(future);
}

void MainWindow::waitForUISync(const QFuture<int> &future)
{
    Q_UNUSED(future);
}

int MainWindow::doTestTask(const char *path)
{
    Q_UNUSED(path);
    return -1;
}
