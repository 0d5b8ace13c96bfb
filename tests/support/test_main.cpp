// Test entry point: one application object for the whole run, so code that
// needs one (event-loop waits, application paths, widgets) works in tests,
// and a working folder of the run's own that takes the library's log too.
#include "libraryLog.h"
#include "workingFolder.h"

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
    // CTest starts every test in the build tree: whatever a test writes by a
    // relative path goes into this run's own folder instead, removed at the
    // end, and so does the library's log.
    const ScopedWorkingFolder working;
    if (!working.isValid())
        return 1;
    keepLibraryLogIn(working.path());
    return RUN_ALL_TESTS();
}
