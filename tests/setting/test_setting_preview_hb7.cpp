// A preview on an Hb7-family device through the real scan controller.
#include "previewScanFixture.h"

// The Hb7 family is given by matching hb7, device name and device record; unlike a general device,
// which the preview asks for source auto, an empty duplex mode and 100, it must be asked for the
// platen, simplex and 300, with colour, file name and the 283x400 view unchanged.
TEST_F(PreviewScan, Hb7DeviceScansFromThePlatenOneSided)
{
    PanelSetup setup;
    setup.deviceInfo = QStringLiteral("net;Quelmar.HB7Z.x;127.0.0.1");
    setup.deviceName = QStringLiteral("Quelmar.HB7Z");
    setup.hb7 = QStringLiteral("Quelmar.HB7Z%");
    preview(setup);
    SKIP_WITHOUT_SCAN_TASK();
    // Guards the checks below, which would otherwise fail on the general defaults without saying
    // why.
    ASSERT_TRUE(panel->getIsHB7());

    const QJsonObject start = scanStart();
    EXPECT_EQ(start.value(QStringLiteral("OriginalSource")).toString(), QStringLiteral("platen"));
    EXPECT_EQ(start.value(QStringLiteral("DuplexMode")).toString(), QStringLiteral("simplex"));
    EXPECT_EQ(start.value(QStringLiteral("Resolution")).toInt(), 300);
    EXPECT_EQ(start.value(QStringLiteral("ColorMode")).toString(), QStringLiteral("auto"));
    EXPECT_EQ(start.value(QStringLiteral("FileName")).toString(), QStringLiteral("image_preView_number"));
    ASSERT_NE(settingTestAccess::viewPixmap(*panel), nullptr);
    EXPECT_EQ(settingTestAccess::viewPixmap(*panel)->size(), QSize(283, 400));
}
