// Page rotation and reset.
#include "mainwindow.h"

void MainWindow::on_btnReset_clicked() {}

void MainWindow::on_btnLeftFlip_clicked() {}

void MainWindow::on_btnRIghtFlip_clicked() {}
