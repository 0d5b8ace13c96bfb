/*
 * Sizes the main window for a screen: a DPI band's divisor turns the DPI into a rate, which scales
 * fixed shares of the available area, and the child scale factors compare that size with the
 * current one.
 */
#include "mainwindowDpi.h"

#include <QtGlobal>

namespace {
constexpr double kWidthShare = 0.72;
constexpr double kHeightShare = 0.87;

struct DpiBand
{
    double upTo;
    double divisor;
};
const DpiBand kBands[] = {{105, 105}, {130, 120}, {155, 135}, {180, 155}};
constexpr double kLastDivisor = 175;
} // namespace

double dpiRate(double dpi)
{
    if (dpi >= 0) {
        for (const DpiBand &band : kBands) {
            if (dpi <= band.upTo)
                return dpi / band.divisor;
        }
    }
    return dpi / kLastDivisor;
}

DpiFit dpiFit(double dpi, QSize available, QSize current)
{
    DpiFit fit;
    fit.rate = dpiRate(dpi);
    double width = fit.rate * kWidthShare * available.width();
    double height = fit.rate * kHeightShare * available.height();
    // Each side is capped on its own: at dpi 210 the rate is 1.2, so the height share 1.044 would
    // pass the screen and drops to 0.87, while the width share 0.864 stays.
    if (height > available.height())
        height = kHeightShare * available.height();
    if (width > available.width())
        width = kWidthShare * available.width();
    fit.width = static_cast<int>(width);
    fit.height = static_cast<int>(height);
    if (current.width() > 0)
        fit.scaleX = width / current.width();
    if (current.height() > 0)
        fit.scaleY = height / current.height();
    return fit;
}
