// Settings-panel bridge and scan-set templates.
#include "mainwindow.h"

void MainWindow::getCutSize(QRect rec, QSize size)
{
    Q_UNUSED(rec);
    Q_UNUSED(size);
}

void MainWindow::getPicName(QString str, PicNameInfos picInfos)
{
    Q_UNUSED(str);
    Q_UNUSED(picInfos);
}

void MainWindow::getTestMode(bool testMode)
{
    Q_UNUSED(testMode);
}

void MainWindow::slotGetSetUiMsgShow(QString str)
{
    Q_UNUSED(str);
}

void MainWindow::getScanerSetting(pScannerParam param, pScannerParam paramCh)
{
    Q_UNUSED(param);
    Q_UNUSED(paramCh);
}

void MainWindow::on_btnScanSet_clicked() {}

void MainWindow::on_btnSet_clicked() {}

void MainWindow::on_btnOpenCfg_clicked() {}

void MainWindow::on_btnSaveCfg_clicked() {}
