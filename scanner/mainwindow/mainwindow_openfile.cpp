// Opening picture files from disk.
#include "mainwindow.h"

void MainWindow::on_btnOpenFile_clicked() {}

bool MainWindow::slotSaveDpi1200Pic()
{
    return false;
}

bool MainWindow::startImageProcUseTh(QString path)
{
    Q_UNUSED(path);
    return false;
}

bool MainWindow::startImageProcLocal(QString path)
{
    Q_UNUSED(path);
    return false;
}

bool MainWindow::bThreadDoCovertPic()
{
    return true;
}

bool MainWindow::resizePic(QString src, QString dst, QString suffix)
{
    Q_UNUSED(src);
    Q_UNUSED(dst);
    Q_UNUSED(suffix);
    return true;
}

char MainWindow::firstDriveFromMask(unsigned long mask)
{
    Q_UNUSED(mask);
    return 0;
}
