// Test entry point: one application object for the whole run, so code that
// needs one (event-loop waits, application paths, widgets) works in tests.
#include <gtest/gtest.h>
#ifdef KIV_TEST_WIDGETS
#include <QApplication>
using KivTestApp = QApplication;
#else
#include <QCoreApplication>
using KivTestApp = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // No test may probe the real network: discovery goes to a discard port on
    // loopback unless the test chose its own targets (the program started by
    // a test inherits this).
    if (!qEnvironmentVariableIsSet("KIV_TEST_DISCOVERY_TARGETS"))
        qputenv("KIV_TEST_DISCOVERY_TARGETS", "127.0.0.1:9");
#ifdef KIV_TEST_WIDGETS
    // Widget tests run headless, also when the build lists them (test
    // discovery starts the program without the tests' environment).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    KivTestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
