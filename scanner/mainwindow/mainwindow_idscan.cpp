// ID-card scans and manual duplex scans.
#include "mainwindow.h"

void MainWindow::slotIDScan(bool bIDScan)
{
    Q_UNUSED(bIDScan);
}

void MainWindow::slotIDScanUiExit(bool bScan)
{
    Q_UNUSED(bScan);
}

void MainWindow::slotIDScanDoSencondScan() {}

void MainWindow::slotGetSetUiScanMaual(bool bDo, QString strFileFormat)
{
    Q_UNUSED(bDo);
    Q_UNUSED(strFileFormat);
}

void MainWindow::slotGetScanDoblueMaualTips(bool bDo)
{
    Q_UNUSED(bDo);
}

bool MainWindow::idScanjpgCovert()
{
    return false;
}

// Stand-in until the ID-card steps land: no prompt, the scan goes on.
bool MainWindow::idScanFrontStep()
{
    return true;
}
