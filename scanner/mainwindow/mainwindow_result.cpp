// Scan result handling.
#include "mainwindow.h"

void MainWindow::getOutPutFilePath(QVector<QString> vecFilePath)
{
    Q_UNUSED(vecFilePath);
}
