// Brightness and contrast adjustment of the shown page.
#include "mainwindow.h"

void MainWindow::recvShowPicSignal(QImage image)
{
    Q_UNUSED(image);
}

void MainWindow::on_hSliderLight_sliderReleased() {}

void MainWindow::on_hSliderSharpness_sliderReleased() {}

void MainWindow::lightSharpnessImage() {}
