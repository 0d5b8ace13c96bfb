// The process-wide panel and its wiring into the main window.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "common/wekcommon.h"
#include "setting/setting.h"

#include "../support/windowPlacement.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

TEST(SettingPanelInMainWindow, OnePanelOpenedByBothSettingsButtons)
{
    // The window polls a device that is not there: once its reads have failed
    // (a few seconds, longer on a slow machine) it warns in a modal box.
    BoxAnswerer offlineWarning;
    WindowMaker maker;
    WindowSetup setup;
    setup.deviceInfo = QStringLiteral("net;Quelmar.M1.AB;127.0.0.1");
    bool ok = false;
    auto window = maker.make(setup, &ok);
    ASSERT_TRUE(ok);
    setting *panel = setting::getInstanceEx();
    EXPECT_EQ(setting::getInstanceEx(), panel);
    EXPECT_NE(setting::getInstance(), panel);
    EXPECT_EQ(setting::getInstance(), setting::getInstance());
    EXPECT_TRUE(panel->isHidden());

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred over the main window by the size it is shown in, or over the
    // screen while the window is not shown; on the screen either way.
    window->resize(500, 400);
    for (const bool windowShown : {false, true}) {
        if (windowShown) {
            window->show();
            window->move(200, 150);
            QCoreApplication::processEvents();
        }
        for (const char *button : {"btnScanSet", "btnSet"}) {
            SCOPED_TRACE(std::string(button) + (windowShown ? " over the window" : " over the screen"));
            panel->hide();
            auto *clickable = window->findChild<QAbstractButton *>(QString::fromLatin1(button));
            ASSERT_NE(clickable, nullptr);
            clickable->click();
            QCoreApplication::processEvents();
            EXPECT_TRUE(panel->isVisible());
            const QRect over = windowShown ? window->frameGeometry() : screen;
            EXPECT_EQ(panel->pos(), centredWithin(panel->size(), over, screen));
        }
    }
    panel->hide();
    window->hide();

    // The panel's choices reach the window's own scan record.
    auto *formats = panel->findChild<QComboBox *>(QStringLiteral("comFileFormat"));
    formats->setCurrentIndex(formats->findText(QStringLiteral("jpeg")));
    EXPECT_EQ(formats->currentText(), QStringLiteral("jpeg"));
    EXPECT_EQ(MainWindowTestAccess::scanParam(*window)->FileFormat, QStringLiteral("jpeg"));
    EXPECT_EQ(MainWindowTestAccess::scanParamCh(*window)->FileFormat, QStringLiteral("jpeg"));
}

// A manually added device reports its model at first contact: the panel
// takes that device's choices.
TEST(SettingPanelInMainWindow, ManualDeviceReinitialisesThePanel)
{
    BoxAnswerer offlineWarning; // as above
    WindowMaker maker;
    WindowSetup setup;
    setup.deviceInfo = QStringLiteral("net;Quelmar.M1.AB;127.0.0.1");
    auto window = maker.make(setup);
    setting *panel = setting::getInstanceEx();
    ASSERT_FALSE(panel->getIsHB7());

    wekCommon::setHb7(QStringLiteral("Quelmar.HB7Z%"));
    wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.HB7Z;127.0.0.1"));
    wekCommon::setDeviceIsManual(false);
    QMetaObject::invokeMethod(window.get(), "getDeviceType", Q_ARG(QString, QStringLiteral("HB7Z")), Q_ARG(int, 1));
    EXPECT_FALSE(panel->getIsHB7());
    wekCommon::setDeviceIsManual(true);
    QMetaObject::invokeMethod(window.get(), "getDeviceType", Q_ARG(QString, QStringLiteral("HB7Z")), Q_ARG(int, 1));
    EXPECT_TRUE(panel->getIsHB7());
    wekCommon::setDeviceIsManual(false);
    wekCommon::setHb7(QString());
}

// Qt deletes the panel while the application winds down.
TEST(SettingPanelInMainWindow, DeletedWhenTheApplicationQuits)
{
    QPointer<setting> panel(setting::getInstanceEx());
    ASSERT_FALSE(panel.isNull());
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}
