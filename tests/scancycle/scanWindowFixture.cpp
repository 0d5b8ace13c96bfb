/*
 * Builds the per-test main window against one simulated device shared by the whole suite:
 * SetUpTestSuite starts it and points the controller's loopback port at it, and TearDownTestSuite
 * deletes it and clears that override. SetUp clears the device's faults and log, publishes the
 * device, makes a window through WindowMaker, points its output at a fresh temporary folder and
 * writes a plain JPEG record. TearDown closes the window before releasing it and the box answerer.
 */
#include "scanWindowFixture.h"

#include "common/wekcommon.h"
#include "protocol/devicePort.h"

#include <QBuffer>
#include <QDir>

using namespace kivsim;

const QString ScanWindowFixture::kDevice = QStringLiteral("net;Quelmar.M1.Y7;127.0.0.1");
SimDevice *ScanWindowFixture::device = nullptr;

namespace {
// Test mode: the controller does not poll, so only the scan writes the status.
const QString kQuietConfig = QStringLiteral("[Devices]\ndeviceType=AUTOFIND\n[Test]\nIsTestModel=Yes\n");

// Each page gets its own hue, (page * 70) % 360, so pages 1 and 2 are filled 70 and 140 and the
// stored pages differ.
QByteArray jpegBytes(int page)
{
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((page * 70) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}
} // namespace

// An ASSERT here fails the suite setup when the device cannot start.
void ScanWindowFixture::SetUpTestSuite()
{
    device = new SimDevice;
    ASSERT_TRUE(device->start());
    kivDevicePort::setLoopbackOverride(device->port());
}

void ScanWindowFixture::TearDownTestSuite()
{
    delete device;
    device = nullptr;
    kivDevicePort::setLoopbackOverride(0);
}

// Faults and log are cleared because the one device outlives every test of the suite.
void ScanWindowFixture::SetUp()
{
    ASSERT_TRUE(out.isValid());
    device->clearFaults();
    device->clearLog();
    wekCommon::setDeviceInfo(kDevice);
    wekCommon::setIsIDScan(QStringLiteral("no"));
    boxes = std::make_unique<BoxAnswerer>();
    bool ok = false;
    window = maker.make(windowSetup(), &ok);
    ASSERT_TRUE(ok);
    MainWindowScanTestAccess::outPutPath(*window) = out.path();
    plainJpegRecord(record());
}

WindowSetup ScanWindowFixture::windowSetup()
{
    WindowSetup setup;
    setup.deviceInfo = kDevice;
    setup.configText = kQuietConfig;
    return setup;
}

void ScanWindowFixture::plainJpegRecord(KivScannerParam &r)
{
    r.ColorMode = QStringLiteral("fullcolor");
    r.OriginalSource = QStringLiteral("platen");
    r.OriginalSize = QStringLiteral("a4");
    r.Resolution = 300;
    r.FileFormat = QStringLiteral("jpeg");
    r.FileName = QStringLiteral("Image");
    r.NextScanDialog = false;
}

void ScanWindowFixture::TearDown()
{
    // Closing first runs the window's close handling while the window still exists.
    if (window)
        window->close();
    window.reset();
    boxes.reset();
}

// QUEUED, then startedPolls STARTED steps, then FINISHED; the files are named page_1.jpg to
// page_N.jpg.
SimScanScript ScanWindowFixture::jpegScript(int pages, int startedPolls)
{
    SimScanScript s;
    s.taskId = QStringLiteral("task-w");
    s.steps = {SimTaskStep::of("QUEUED")};
    for (int i = 0; i < startedPolls; ++i)
        s.steps.append(SimTaskStep::of("STARTED"));
    s.steps.append(SimTaskStep::of("FINISHED", -1));
    for (int i = 1; i <= pages; ++i)
        s.files.append(SimServedFile::fromData(QStringLiteral("page_%1.jpg").arg(i), jpegBytes(i)));
    return s;
}

QStringList ScanWindowFixture::startSources()
{
    QStringList sources;
    for (const SimReceivedFrame &f : device->receivedFrames(simtype::kScanStart))
        sources << f.jsonString(QStringLiteral("OriginalSource"));
    return sources;
}

// Only plain files, sorted by name, so tests can compare with a fixed list.
QStringList ScanWindowFixture::outFiles() const
{
    return QDir(out.path()).entryList(QDir::Files, QDir::Name);
}

// The path is returned whether or not the save succeeded.
QString writePicture(const QString &path, int w, int h, Qt::GlobalColor colour, const char *format)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(path, format);
    return path;
}

// The port override and device info are set before the window is made; on a failed init the window
// is destroyed and null returned.
std::unique_ptr<MainWindow> startedWindow(const SimDevice &device, const QString &deviceInfo, const QString &out)
{
    kivDevicePort::setLoopbackOverride(device.port());
    wekCommon::setDeviceInfo(deviceInfo);
    auto window = std::make_unique<MainWindow>();
    if (!window->init(deviceInfo))
        return nullptr;
    MainWindowScanTestAccess::outPutPath(*window) = out;
    return window;
}
