// A preview on a general device through the real scan controller.
#include "previewScanFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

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

// The preview canvas takes the tab's whole view area, whatever size the
// panel has been given for its screen, and the page is fitted into it.
TEST_F(PreviewScan, ThePreviewFillsTheViewAreaInEveryDpiBand)
{
    const struct
    {
        double dpi;
        QSize desktop;
    } screens[] = {{96, {1920, 1080}},  {120, {1920, 1080}}, {144, {1920, 1080}},
                   {168, {1920, 1080}}, {192, {1920, 1080}}, {96, {1024, 600}}};
    for (const auto &screen : screens) {
        SCOPED_TRACE(screen.dpi);
        SCOPED_TRACE(screen.desktop.width());
        wekCommon::setPcWidth(screen.desktop.width());
        wekCommon::setPcHeight(screen.desktop.height());
        wekCommon::setDeviceInfo(PanelSetup().deviceInfo);
        ASSERT_TRUE(makePanel());
        // As built by the form, then fitted to this screen.
        panel->resize(610, 673);
        settingTestAccess::fitToDpi(*panel, screen.dpi);
        auto *tabs = panel->findChild<QTabWidget *>(QStringLiteral("tabWi"));
        QWidget *page = panel->findChild<QWidget *>(QStringLiteral("tabPreSet"));
        tabs->setCurrentWidget(page);
        panel->show();
        QCoreApplication::processEvents();

        panel->findChild<QPushButton *>(QStringLiteral("btnGetPreview"))->click();
        SKIP_WITHOUT_SCAN_TASK();
        ASSERT_EQ(settingTestAccess::previewFiles(*panel).size(), 1);

        // The canvas spans the page but for its side margins, and all of its
        // height above the button row.
        const QRect canvas = panel->findChild<QLabel *>(QStringLiteral("labelView"))->geometry();
        const QRect buttons = panel->findChild<QPushButton *>(QStringLiteral("btnGetPreview"))->geometry();
        EXPECT_GE(canvas.width(), page->width() - 60) << canvas.width() << " of " << page->width();
        EXPECT_GE(canvas.height(), buttons.top() - 40) << canvas.height() << " above " << buttons.top();
        EXPECT_LT(canvas.bottom(), buttons.top());

        // The A4 page fills the canvas's height (or its width, when that is
        // the narrower side), aspect ratio kept.
        const QPixmap *view = settingTestAccess::viewPixmap(*panel);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->height() == canvas.height() || view->width() == canvas.width())
            << view->width() << "x" << view->height() << " in " << canvas.width() << "x" << canvas.height();
        EXPECT_NEAR(double(view->width()) / view->height(), 827.0 / 1169.0, 0.01);
        EXPECT_GT(view->height(), 250);
        panel->hide();
    }
}

// A fresh system has no desktop folder, the default output folder: the
// preview makes it, as the main scan does.
TEST_F(PreviewScan, OnAFreshSystemThePreviewMakesTheMissingDesktopFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    struct EnvironmentKept
    {
        QByteArray home = qgetenv("HOME");
        QByteArray config = qgetenv("XDG_CONFIG_HOME");
        bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        ~EnvironmentKept()
        {
            qputenv("HOME", home);
            if (hadConfig)
                qputenv("XDG_CONFIG_HOME", config);
        }
    } kept;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_EQ(desktop, home.path() + QStringLiteral("/Desktop"));
    ASSERT_FALSE(QFileInfo::exists(desktop));

    PanelSetup setup;
    setup.outputFolder = desktop;
    preview(setup);
    SKIP_WITHOUT_SCAN_TASK();

    EXPECT_EQ(device.receivedCount(kivsim::simtype::kScanStart), 1);
    const QVector<QString> files = settingTestAccess::previewFiles(*panel);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files.first()).absolutePath(), desktop);
    ASSERT_NE(settingTestAccess::viewPixmap(*panel), nullptr);
    EXPECT_EQ(settingTestAccess::viewPixmap(*panel)->size(), QSize(283, 400));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("labelView"))->pixmap(Qt::ReturnByValue).size(), QSize(283, 400));
}
