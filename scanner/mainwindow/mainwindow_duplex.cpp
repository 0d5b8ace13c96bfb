// Manual duplex scans.
#include "mainwindow.h"

// Stand-in until the manual duplex steps land.
void MainWindow::manualDuplexStep() {}
