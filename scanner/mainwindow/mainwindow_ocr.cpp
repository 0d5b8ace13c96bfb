// OCR to searchable PDF and text.
#include "mainwindow.h"

void MainWindow::on_btnOcr_clicked() {}

void MainWindow::doShowCreateOcrResult(bool isOK, QString strFile)
{
    Q_UNUSED(isOK);
    Q_UNUSED(strFile);
}
