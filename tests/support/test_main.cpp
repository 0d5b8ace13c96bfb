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

#ifdef KIV_TEST_WIDGETS
// The offscreen platform plugin leaks its screen objects at exit (Qt's own,
// not ours); sanitizer builds are told so. The system's Qt has no frame
// pointers, so the leaks' short stacks are matched by the screen's parts.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}
#endif

int main(int argc, char **argv)
{
#ifdef KIV_TEST_WIDGETS
    // Widgets are tested headless, also when CTest lists a program's tests
    // at build time, where the tests' environment is not set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    KivTestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
