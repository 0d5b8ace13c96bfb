// Saving and copying output files.
#include "mainwindow.h"

void MainWindow::on_btnSaveFile_clicked() {}

bool MainWindow::copyFileToPath(QString src, QString dst, bool cover)
{
    Q_UNUSED(src);
    Q_UNUSED(dst);
    Q_UNUSED(cover);
    return false;
}

bool MainWindow::copyDirectoryFiles(const QString &fromDir, const QString &toDir, bool cover)
{
    Q_UNUSED(fromDir);
    Q_UNUSED(toDir);
    Q_UNUSED(cover);
    return false;
}
