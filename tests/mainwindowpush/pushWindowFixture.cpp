/*
 * Builds the push tests' main window and reads back what it did. SetUp starts the simulated
 * heartbeat server, exports its port, fixes the shown server version and installs a message-box
 * answerer before any window exists. makeWindow writes a small configuration with the chosen
 * OpenPushScan and points output at the test's temporary folder. The helpers reach window
 * internals through the test access class: the push port for plans, the live receiver for waits,
 * the result list and the configuration file. TearDown stops push scan quietly before the window
 * goes.
 */
#include "pushWindowFixture.h"

#include "eventwait.h"
#include "mainwindowTestAccess.h"

#include "common/wekcommon.h"
#include "formShowPushScanRet.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTextEdit>
#include <QThread>

using namespace kivsim;
using Access = MainWindowTestAccess;

const QString PushWindowFixture::kDevice = QStringLiteral("net;Quelmar.M1.Y7;127.0.0.1");

void PushWindowFixture::SetUp()
{
    ASSERT_TRUE(out.isValid());
    ASSERT_TRUE(heart.start());
    qputenv("KIV_TEST_HEART_PORT", QByteArray::number(heart.port()));
    // pushScanWarnings expects this same version, as " S9.1" after the disconnect text.
    wekCommon::setShowServerVersion(QStringLiteral("S9.1"));
    boxes = std::make_unique<BoxAnswerer>();
}

void PushWindowFixture::TearDown()
{
    if (window)
        stopQuietly();
    // The spy watches the window, so it is dropped before the window is destroyed.
    panelSwitch.reset();
    window.reset();
    // Receivers and sockets scheduled for deletion.
    runEventsFor(50);
    qunsetenv("KIV_TEST_HEART_PORT");
}

void PushWindowFixture::makeWindow(const QString &deviceInfo, const QString &openPushScan, bool keepStartTimer)
{
    // The receivers take pushes from the current device only.
    wekCommon::setDeviceInfo(deviceInfo);
    WindowSetup setup;
    setup.configText =
        QStringLiteral("[Devices]\ndeviceType=AUTOFIND\n[PushScan]\nOpenPushScan=%1\n").arg(openPushScan) + extraConfig;
    bool ok = false;
    window = maker.make(setup, &ok);
    ASSERT_TRUE(ok);
    if (!keepStartTimer)
        Access::dropStartTimer(*window);
    Access::checkConnectType(*window, deviceInfo);
    // Replaces whatever output path the configuration gave, so every pushed file lands in the
    // test's own folder.
    Access::outPutPath(*window) = out.path();
    panelSwitch = std::make_unique<QSignalSpy>(window.get(), &MainWindow::sigSetUiPushScan);
}

void PushWindowFixture::stopQuietly()
{
    // A QPointer turns null once the thread object is deleted, which is what the wait below
    // watches for.
    QPointer<QThread> thread = Access::heartThread(*window);
    Access::tcpHeartRet(*window, false, false);
    EXPECT_TRUE(waitUntil([&] { return thread.isNull(); }, 10000));
}

SimPushPlan PushWindowFixture::plan(const QString &name, const QByteArray &data) const
{
    SimPushPlan p;
    p.port = Access::pushPort(*window);
    p.json = SimPushPlan::fileNameJson(name);
    p.data = data;
    return p;
}

bool PushWindowFixture::runPushes(std::initializer_list<SimPushClient *> clients, int timeoutMs)
{
    return waitUntil(
        [&] {
            for (SimPushClient *c : clients)
                if (!c->isFinished())
                    return false;
            // A null receiver means no push is still being taken, even after every client has
            // finished sending.
            return Access::pushRecv(*window) == nullptr;
        },
        timeoutMs);
}

QStringList PushWindowFixture::outFiles() const
{
    return QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray PushWindowFixture::outFile(const QString &name) const
{
    QFile f(QDir(out.path()).filePath(name));
    // A missing or unreadable file yields empty bytes, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList PushWindowFixture::listed() const
{
    const auto *paths = Access::pushResults(*window)->findChild<QTextEdit *>(QStringLiteral("tePushFilePaths"));
    const QString text = paths ? paths->toPlainText() : QString();
    // Empty text gives an empty list rather than a list of one empty string.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString PushWindowFixture::storedOpenPushScan() const
{
    QSettings config(QDir(maker.dir()).filePath(QStringLiteral("kivScanConfig.ini")), QSettings::IniFormat);
    return config.value(QStringLiteral("PushScan/OpenPushScan")).toString();
}

int PushWindowFixture::pushScanWarnings() const
{
    const stMainUiLanguageShow &t = Access::texts(*window);
    // Matches how the answerer records a box: title and text joined by '|', with the version set
    // in SetUp.
    const QString expected = t.strTip + QLatin1Char('|') + t.strPushScanDisconnect + QStringLiteral(" S9.1");
    return int(boxes->seen.count(expected));
}
