// KivScanner closed while its start-up work still runs (the device's first
// replies, the settings panel's refresh) ends as a window closed later does:
// by the close switch at several moments after the window appears, and by
// the close a window manager sends on a real X display.
#include "programEnding.h"
#include "shippedProgram.h"

#include "../support/virtualDisplay.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <memory>

namespace {

// Start-up up to the close: generous, sanitizer builds start slowly.
constexpr int kStartUpMs = 90000;

} // namespace

class StartupCloseBySwitch : public ::testing::TestWithParam<int>
{
};

TEST_P(StartupCloseBySwitch, TheProgramEnds)
{
    ShippedProgram fixture(QStringLiteral("startclose"));
    ASSERT_TRUE(fixture.ready);
    const std::unique_ptr<QProcess> program = fixture.box.start("yes", GetParam(), {}, fixture.deviceSwitches());
    expectPromptEnd(followToTheEnd(*program, kStartUpMs));
}

// Milliseconds from the window's showing to the close.
INSTANTIATE_TEST_SUITE_P(MomentsAfterTheWindowShows, StartupCloseBySwitch, ::testing::Values(1, 50, 200, 1000));

class StartupCloseByWindowManager : public ::testing::TestWithParam<int>
{
};

TEST_P(StartupCloseByWindowManager, TheProgramEnds)
{
#ifndef KIV_XCLOSE_EXE
    GTEST_SKIP() << "the X close helper was not built (no xcb development files)";
#else
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.isEmpty()) << "Xvfb did not start";
    ShippedProgram fixture(QStringLiteral("startclose"));
    ASSERT_TRUE(fixture.ready);
    const QStringList onDisplay{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display.name};
    const std::unique_ptr<QProcess> program =
        fixture.box.start("yes", -1, {}, fixture.deviceSwitches() + onDisplay);

    // The close goes out as soon as the window is on the screen (after the
    // delay of the case), while the device's first replies are handled.
    QProcess closer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name);
    closer.setProcessEnvironment(env);
    closer.start(QStringLiteral(KIV_XCLOSE_EXE), {QString::number(program->processId()),
                                                  QString::number(kStartUpMs), QString::number(GetParam())});
    const ProgramEnding ending = followToTheEnd(*program, kStartUpMs);
    if (!closer.waitForFinished(5000))
        closer.kill();
    EXPECT_EQ(closer.exitCode(), 0) << "the close was not sent: " << closer.readAll().toStdString();
    expectPromptEnd(ending);
#endif
}

// Milliseconds from the window's appearing on the display to the close.
INSTANTIATE_TEST_SUITE_P(MomentsAfterTheWindowAppears, StartupCloseByWindowManager, ::testing::Values(0, 100));
