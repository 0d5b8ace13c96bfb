// The about window: version line per language, skins, its translated form,
// title drag only, and release on close.

#include "aboutKivScanner.h"
#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSysInfo>

#include <memory>

namespace {

class AboutTest : public ::testing::Test
{
protected:
    // Sets the global language, skin and style flags the tests rely on; TearDown makes the same
    // calls, so a test that changes them leaves the defaults behind for the next one.
    void SetUp() override
    {
        wekCommon::setLanguageShow(QStringLiteral("chinese"));
        wekCommon::setUiSkinType(1);
        wekCommon::setUiQss(QStringLiteral("YES"));
    }
    void TearDown() override { SetUp(); }

    // Children are looked up by object name, so these tests depend on the widget names in the
    // form.
    static QString versionLine(aboutKivScanner &about)
    {
        return about.findChild<QLabel *>(QStringLiteral("labelExeVersion"))->text();
    }
    static QLabel *label(aboutKivScanner &about, const char *name)
    {
        return about.findChild<QLabel *>(QLatin1String(name));
    }
};

TEST_F(AboutTest, VersionLinePerLanguage)
{
    // The expected tail is the CPU architecture, a dash, the OS product name and the fixed version
    // suffix.
    const QString tail = QSysInfo::currentCpuArchitecture() + QLatin1Char('-')
                         + QSysInfo::prettyProductName() + QStringLiteral("-V6.1.73");
    struct Case
    {
        const char *language;
        QString word;
    };
    // Only "english" and "russian" in lower case select their own word; "English" and an empty
    // language both fall back to the Chinese word, so the match is case-sensitive. A full-width
    // colon separates the word from the tail.
    const Case cases[] = {{"english", QStringLiteral("version")},
                          {"russian", QStringLiteral("Версия")},
                          {"English", QStringLiteral("版本")},
                          {"", QStringLiteral("版本")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        wekCommon::setLanguageShow(QString::fromUtf8(c.language));
        aboutKivScanner about;
        EXPECT_EQ(versionLine(about), c.word + QStringLiteral("：") + tail);
    }
}

TEST_F(AboutTest, FormTextsFollowTheLanguage)
{
    wekCommon::setLanguageShow(QStringLiteral("english"));
    {
        aboutKivScanner about;
        EXPECT_EQ(label(about, "laTitleTxt")->text(), QStringLiteral("Scanner"));
        EXPECT_EQ(label(about, "label")->text(), QStringLiteral("Version information"));
    }
    wekCommon::setLanguageShow(QStringLiteral("chinese"));
    aboutKivScanner about;
    EXPECT_EQ(label(about, "laTitleTxt")->text(), QStringLiteral("扫描仪"));
    // The translator served only that window's set-up.
    EXPECT_EQ(QCoreApplication::translate("aboutKivScanner", "扫描仪"), QStringLiteral("扫描仪"));
}

TEST_F(AboutTest, Skins)
{
    struct Case
    {
        int skin;
        bool logoHidden;
        bool redPanel;
        const char *titleRule;
    };
    // Skins 0 and 2 hide the logo label and put the blue artwork in the window's own style sheet,
    // with a white or rgb(241, 84, 53) title; skins 1 and 3 show the logo and set the red artwork
    // on the wgMsg panel.
    const Case cases[] = {
        {0, true, false, "#wiTitle{background-color:rgb(255, 255, 255);"},
        {1, false, true, ""},
        {2, true, false, "#wiTitle{background-color:rgb(241, 84, 53);"},
        {3, false, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skin);
        wekCommon::setUiSkinType(c.skin);
        aboutKivScanner about;
        QWidget *panel = about.findChild<QWidget *>(QStringLiteral("wgMsg"));
        EXPECT_EQ(label(about, "la")->isHidden(), c.logoHidden);
        EXPECT_EQ(panel->styleSheet().contains(QStringLiteral(":/ui/red/aboutUi.png")), c.redPanel);
        EXPECT_TRUE(about.styleSheet().contains(QLatin1String(c.titleRule)));
        if (c.logoHidden) {
            EXPECT_TRUE(about.styleSheet().contains(QStringLiteral(":/ui/blue/aboutUi.png")));
        }
    }
}

TEST_F(AboutTest, PlainStyleGivesAWhiteWindow)
{
    // With style "no" the panel gets no style sheet and the window only a white background, and
    // the logo stays visible.
    wekCommon::setUiQss(QStringLiteral("no"));
    aboutKivScanner about;
    EXPECT_TRUE(about.findChild<QWidget *>(QStringLiteral("wgMsg"))->styleSheet().isEmpty());
    EXPECT_EQ(about.styleSheet(), QStringLiteral("background-color:white;"));
    EXPECT_FALSE(label(about, "la")->isHidden());
}

TEST_F(AboutTest, ArtworkIsCompiledIn)
{
    // The resource paths resolve only once the window has registered them, so the window is built
    // before any pixmap is loaded.
    aboutKivScanner about; // registers the resources
    for (const char *path : {":/ui/red/aboutUi.png", ":/ui/blue/aboutUi.png", ":/ui/red/quelmar.png",
                             ":/ui/red/scanner.png", ":/ui/blue/scanner.png", ":/ui/blue/quit.png",
                             ":/ui/red/quit.png", ":/new/prefix/resUi/scanColor.png"}) {
        EXPECT_FALSE(QPixmap(QLatin1String(path)).isNull()) << path;
    }
}

TEST_F(AboutTest, FramelessAndWithoutMaximiseButton)
{
    aboutKivScanner about;
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    const int type = wekCommon::getSystemType();
    // The window is expected to be translucent unless getSystemType returns 2 or 4.
    EXPECT_EQ(about.testAttribute(Qt::WA_TranslucentBackground), type != 2 && type != 4);
}

TEST_F(AboutTest, MovesByItsTitleOnly)
{
    aboutKivScanner about;
    about.setGeometry(100, 100, 454, 538);
    about.show();
    QCoreApplication::processEvents();
    const QRect start = about.geometry();
    // Each event is delivered synchronously with sendEvent, and the real cursor is first moved to
    // the same global point, so code reading the cursor position agrees with the event.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPoint global = about.mapToGlobal(local);
        QCursor::setPos(global);
        QCoreApplication::processEvents();
        QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(&about, &event);
    };
    // Below the title: nothing moves.
    send(QEvent::MouseButtonPress, {200, 300}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {250, 350}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {250, 350}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(about.geometry(), start);
    // Inside the title: the window follows the mouse.
    send(QEvent::MouseButtonPress, {200, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {230, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(about.geometry(), start.translated(30, -10));
    send(QEvent::MouseButtonRelease, {200, 20}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(AboutTest, ClosedWindowIsReleased)
{
    // QPointer clears itself when the object is destroyed, so it can observe the deletion without
    // dangling.
    QPointer<aboutKivScanner> about = new aboutKivScanner;
    about->show();
    about->findChild<QWidget *>(QStringLiteral("btnQuit"))->setFocus();
    QMetaObject::invokeMethod(about, "on_btnQuit_clicked");
    // Quitting leads to a deferred deletion; flushing DeferredDelete events destroys the window
    // now instead of on a later pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());
}

} // namespace
