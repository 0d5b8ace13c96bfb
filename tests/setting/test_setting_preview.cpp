// A preview on a general device through the real scan controller.
#include "previewScanFixture.h"

#include <QFileInfo>

TEST_F(PreviewScan, GeneralDeviceScansThePreviewAndShowsIt)
{
    preview(PanelSetup());
    SKIP_WITHOUT_SCAN_TASK();

    const QJsonObject start = scanStart();
    EXPECT_EQ(start.value(QStringLiteral("ColorMode")).toString(), QStringLiteral("auto"));
    EXPECT_EQ(start.value(QStringLiteral("OriginalSource")).toString(), QStringLiteral("auto"));
    EXPECT_EQ(start.value(QStringLiteral("OriginalSize")).toString(), QStringLiteral("a4"));
    EXPECT_EQ(start.value(QStringLiteral("Resolution")).toInt(), 100);
    EXPECT_EQ(start.value(QStringLiteral("FileFormat")).toString(), QStringLiteral("jpeg"));
    EXPECT_EQ(start.value(QStringLiteral("FileName")).toString(), QStringLiteral("image_preView_number"));
    EXPECT_TRUE(start.contains(QStringLiteral("DuplexMode")));
    EXPECT_EQ(start.value(QStringLiteral("DuplexMode")).toString(), QString());
    EXPECT_EQ(start.value(QStringLiteral("ClientVersion")).toString(),
              wekCommon::getHostName() + QStringLiteral("@wek_V6.1.73"));

    // The main scan button goes off before the start and on after the task,
    // before the picture is shown.
    EXPECT_EQ(scanButton, (QStringList{QStringLiteral("false@0,0"), QStringLiteral("true@1,0")}));
    const QVector<QString> files = settingTestAccess::previewFiles(*panel);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files.first()).absolutePath(), dir.path());
    ASSERT_NE(settingTestAccess::viewPixmap(*panel), nullptr);
    EXPECT_EQ(settingTestAccess::viewPixmap(*panel)->size(), QSize(283, 400));
    EXPECT_DOUBLE_EQ(settingTestAccess::viewFactorW(*panel), 2.9225);
    EXPECT_EQ(settingTestAccess::heiOutUp(*panel), 0);
    EXPECT_EQ(settingTestAccess::heiOutDown(*panel), 400);
    EXPECT_FALSE(settingTestAccess::widthFit(*panel));
    EXPECT_TRUE(panel->findChild<QPushButton *>(QStringLiteral("btnGetPreview"))->isEnabled());

    // A scan the device refuses: nothing comes back, the picture stays.
    kivsim::SimScanScript refused;
    refused.startError = {3, QStringLiteral("busy"), QString()};
    device.setScanScript(refused);
    scanButton.clear();
    panel->findChild<QPushButton *>(QStringLiteral("btnGetPreview"))->click();
    EXPECT_EQ(device.receivedCount(kivsim::simtype::kScanStart), 2);
    EXPECT_EQ(scanButton.size(), 2);
    EXPECT_TRUE(settingTestAccess::previewFiles(*panel).isEmpty());
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("labelView"))->pixmap(Qt::ReturnByValue).size(), QSize(283, 400));
    EXPECT_TRUE(panel->findChild<QPushButton *>(QStringLiteral("btnGetPreview"))->isEnabled());
    EXPECT_TRUE(panel->findChild<QPushButton *>(QStringLiteral("btnClearPreview"))->isEnabled());
}
