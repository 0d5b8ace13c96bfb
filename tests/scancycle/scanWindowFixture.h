#ifndef SCANWINDOWFIXTURE_H
#define SCANWINDOWFIXTURE_H

// A main window for the simulated network device "Quelmar.M1.Y7" at
// 127.0.0.1, scanning through the real controller into a folder of the
// test's own. The controller is one per process and keeps the device's port,
// so one simulated device serves every test of a program.
#include "mainwindowFixture.h"
#include "scanCycleTestAccess.h"
#include "simdevice.h"

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ScanWindowFixture : public ::testing::Test
{
public:
    // The window every scan test starts from: the device kDevice, test mode
    // (no status polling), English.
    static WindowSetup windowSetup();
    // A plain full-colour JPEG scan from the platen, named "Image".
    static void plainJpegRecord(KivScannerParam &r);
    // A script serving `pages` small JPEG pictures once FINISHED, after
    // `startedPolls` queries that answer STARTED.
    static kivsim::SimScanScript jpegScript(int pages, int startedPolls = 0);

protected:
    static const QString kDevice;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The protocol record of a plain JPEG scan.
    KivScannerParam &record() { return MainWindowScanTestAccess::record(*window); }
    // "OriginalSource" of every scan start the device got, in order.
    static QStringList startSources();
    QStringList outFiles() const;
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }

    static kivsim::SimDevice *device;
    QTemporaryDir out;
    WindowMaker maker;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<MainWindow> window;
};

// The main window on `device` as the program starts it from the
// configuration files already in place: the device's port for its loopback
// address, the device published, the window made and initialised, scanning
// into `out`. Null when the window's init fails.
std::unique_ptr<MainWindow> startedWindow(const kivsim::SimDevice &device, const QString &deviceInfo,
                                          const QString &out);

// A picture file of w x h filled with one colour.
QString writePicture(const QString &path, int w, int h, Qt::GlobalColor colour, const char *format = "JPG");

#endif // SCANWINDOWFIXTURE_H
