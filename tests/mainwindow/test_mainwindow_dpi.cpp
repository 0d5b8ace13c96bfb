// Fitting the main window to the screen.
#include "mainwindow/mainwindowDpi.h"

#include <gtest/gtest.h>

TEST(MainWindowDpi, RateByDpiBand)
{
    const struct
    {
        double dpi;
        double rate;
    } cases[] = {
        {96, 96.0 / 105}, {105, 1.0}, {106, 106.0 / 120}, {120, 1.0}, {130, 130.0 / 120}, {131, 131.0 / 135},
        {144, 144.0 / 135}, {155, 155.0 / 135}, {156, 156.0 / 155}, {180, 180.0 / 155}, {192, 192.0 / 175},
        {0, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(dpiRate(c.dpi), c.rate) << c.dpi;
}

TEST(MainWindowDpi, WindowTakesItsShareOfTheScreen)
{
    const DpiFit fit = dpiFit(120, QSize(1920, 1040), QSize(1227, 909));
    EXPECT_EQ(fit.width, 1382);
    EXPECT_EQ(fit.height, 904);
    EXPECT_DOUBLE_EQ(fit.scaleX, 0.72 * 1920 / 1227);
    EXPECT_DOUBLE_EQ(fit.scaleY, 0.87 * 1040 / 909);
}

// At a high rate the window is kept on the screen; the children must be
// scaled to the kept size, not to the size the rate asked for.
TEST(MainWindowDpi, ChildrenFollowTheKeptSize)
{
    const struct
    {
        double dpi;
        QSize screen;
    } cases[] = {{180, QSize(1920, 1040)}, {192, QSize(1366, 728)}, {480, QSize(3840, 2160)}};
    for (const auto &c : cases) {
        const DpiFit fit = dpiFit(c.dpi, c.screen, QSize(1227, 909));
        EXPECT_LE(fit.width, c.screen.width()) << c.dpi;
        EXPECT_LE(fit.height, c.screen.height()) << c.dpi;
        EXPECT_LE(fit.scaleX * 1227, fit.width + 1.0) << c.dpi;
        EXPECT_LE(fit.scaleY * 909, fit.height + 1.0) << c.dpi;
    }
    // 180 dpi asks for 1.16 x 0.87 of the height: it is kept at 0.87.
    const DpiFit high = dpiFit(180, QSize(1920, 1040), QSize(1227, 909));
    EXPECT_EQ(high.height, 904);
    EXPECT_DOUBLE_EQ(high.scaleY, 0.87 * 1040 / 909);
}
