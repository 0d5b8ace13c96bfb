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
#ifdef KIV_TEST_WIDGETS
    // Headless unless told otherwise, also when CTest lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    KivTestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
