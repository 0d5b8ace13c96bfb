// Continue answers and scan error display.
#include "mainwindow.h"

void MainWindow::getScanErrorCode(QString deviceCode, QString errorCode)
{
    Q_UNUSED(deviceCode);
    Q_UNUSED(errorCode);
}

void MainWindow::getUiChooseResult(QString str)
{
    Q_UNUSED(str);
}

void MainWindow::slotShowScanErrMsgUi(QString strMsg, int iErrcode)
{
    Q_UNUSED(strMsg);
    Q_UNUSED(iErrcode);
}
