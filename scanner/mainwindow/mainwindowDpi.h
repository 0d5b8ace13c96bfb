#ifndef MAINWINDOWDPI_H
#define MAINWINDOWDPI_H

#include <QSize>

// How the main window fits a screen: the rate of the screen's logical DPI,
// the window size for the available screen size, and the factors by which
// the child widgets are scaled.
struct DpiFit
{
    double rate = 1.0;
    int width = 0;
    int height = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

// DPI divided by the divisor of its band: up to 105 -> 105, up to 130 -> 120,
// up to 155 -> 135, up to 180 -> 155, otherwise 175.
double dpiRate(double dpi);

// Window size rate x 0.72 x screen width by rate x 0.87 x screen height,
// each kept within 0.72 and 0.87 of the screen; the child factors follow
// the kept size, so the children always fit the window.
DpiFit dpiFit(double dpi, QSize available, QSize current);

#endif // MAINWINDOWDPI_H
