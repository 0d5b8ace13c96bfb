// The panel's frame: title buttons, move and resize through the shared
// frameless helper, and the one-time fit to the screen.
#include "setting.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// One row of the DPI table: DPI values up to upTo are divided by divisor.
struct DpiBand
{
    double upTo;
    double divisor;
};
// The panel's own bands: DPI up to `upTo` is divided by `divisor`.
const DpiBand kDpiBands[] = {{105, 90}, {130, 100}, {155, 115}, {180, 135}};
// This divisor applies above the last band's 180 DPI and to any negative DPI, which skips the
// table.
constexpr double kLastDivisor = 155;
// A panel that would not fit the desktop takes these shares of it.
constexpr double kClampWidthShare = 0.6;
// The clamp shares are applied separately to width and height, so the panel's aspect ratio is not
// kept.
constexpr double kClampHeightShare = 0.75;
} // namespace

void setting::onMinimizeClicked()
{
    frame->minimize();
}

void setting::onMaximizeClicked()
{
    frame->toggleMaximized();
}

void setting::onCloseClicked()
{
    close();
}

// The mouse events go to the frame helper, which moves or resizes the frameless panel.
void setting::mousePressEvent(QMouseEvent *event)
{
    frame->mousePress(event);
}

void setting::mouseMoveEvent(QMouseEvent *event)
{
    frame->mouseMove(event);
}

void setting::mouseReleaseEvent(QMouseEvent *event)
{
    frame->mouseRelease(event);
}

void setting::mouseDoubleClickEvent(QMouseEvent *event)
{
    frame->mouseDoubleClick(event);
}

int setting::CalCursorCol(QPoint pt)
{
    return frame->CalCursorCol(pt);
}

int setting::CalCursorPos(QPoint pt, int col)
{
    return frame->CalCursorPos(pt, col);
}

void setting::setCursorShape(int zone)
{
    frame->setCursorShape(zone);
}

void setting::changeObjectSize(const QObject &obj, double x, double y)
{
    framelessWindow::changeObjectSize(obj, x, y);
}

void setting::changeObjectSize(const QObject &obj, double x)
{
    framelessWindow::changeObjectSize(obj, x);
}

// The first band whose upTo is at least the DPI supplies the divisor. For example, 96 DPI falls in
// the first band and gives 96/90 ≈ 1.067, 144 DPI gives 144/115 ≈ 1.252, and 200 DPI passes every
// band and gives 200/155 ≈ 1.29.
double setting::dpiScale(double dpi)
{
    if (dpi >= 0) {
        for (const DpiBand &band : kDpiBands) {
            if (dpi <= band.upTo)
                return dpi / band.divisor;
        }
    }
    return dpi / kLastDivisor;
}

setting::DpiFit setting::fitToScreen(double dpi, QSize desktop, QSize current)
{
    const double scale = dpiScale(dpi);
    // Both axes use the same scale, and the scaled sizes are truncated to whole pixels.
    DpiFit fit{static_cast<int>(current.width() * scale), static_cast<int>(current.height() * scale), scale, scale};
    // An unknown desktop size (not stored yet) gives nothing to clamp to.
    if (desktop.width() <= 0 || desktop.height() <= 0 || current.width() <= 0 || current.height() <= 0)
        return fit;
    // Example on a 1366x768 desktop at 144 DPI: a 900x700 panel scales to 1126x876, which is too
    // tall. It clamps to 819x576, with scaleX = 819.6/900 ≈ 0.911 and scaleY = 576/700 ≈ 0.823,
    // using the widths before truncation.
    if (fit.height > desktop.height() || fit.width > desktop.width()) {
        const double width = desktop.width() * kClampWidthShare;
        const double height = desktop.height() * kClampHeightShare;
        fit.width = static_cast<int>(width);
        fit.height = static_cast<int>(height);
        fit.scaleX = width / current.width();
        fit.scaleY = height / current.height();
        KIV_LOG_INFO("wi scale {} hei scale {}", fit.scaleX, fit.scaleY);
    }
    return fit;
}

void setting::refreshDPI()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Falls back to 96 DPI when no screen is reported; otherwise uses the first screen's logical
    // DPI.
    fitToDpi(screens.isEmpty() ? 96.0 : screens.first()->logicalDotsPerInch());
}

void setting::fitToDpi(double dpi)
{
    const QSize desktop(wekCommon::getPcWidth(), wekCommon::getPcHeight());
    KIV_LOG_INFO("pc dpi width {} height is {}", desktop.width(), desktop.height());
    KIV_LOG_INFO("set ui dpi scale is {}", dpi);
    const DpiFit fit = fitToScreen(dpi, desktop, size());
    KIV_LOG_INFO("set ui dpi objectRate is {}", dpiScale(dpi));
    KIV_LOG_INFO("set ui width {} scale {} height {} scale {}", fit.width, fit.scaleX, fit.height, fit.scaleY);
    // The child objects are scaled per axis first, then the panel itself is resized to the fitted
    // size.
    changeObjectSize(*this, fit.scaleX, fit.scaleY);
    resize(fit.width, fit.height);
    KIV_LOG_INFO("reset set ui width {} height {}", width(), height());
}
