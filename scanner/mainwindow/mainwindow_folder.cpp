// Output folder choice and emptying of the page list.
#include "mainwindow.h"

void MainWindow::on_btnPicPath_clicked() {}

void MainWindow::on_btnDelFiles_clicked() {}
