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

#if defined(KIV_TEST_WIDGETS) && defined(__SANITIZE_ADDRESS__)
// Qt's offscreen platform never frees its screen. Its allocations are only
// recognised with full stacks, which the leak check of widget tests takes.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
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
