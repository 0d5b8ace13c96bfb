// OFD document export.
#include "mainwindow.h"

void MainWindow::on_btnOfd_clicked() {}
