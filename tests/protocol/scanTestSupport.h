#ifndef SCANTESTSUPPORT_H
#define SCANTESTSUPPORT_H

// Shared pieces of the scan-task tests: a recorder of every user-facing
// signal of the controller (delivered on the test's thread, in order), the
// scan record a main window would pass, the scan task and the cancel task run
// on the pool while the test's thread keeps its events flowing, and a
// network device with a controller that targets it.

#include "protocolTestSupport.h"

#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "simdevice.h"

#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <gtest/gtest.h>
#include <memory>

#include "kivmfpprotocol.h"

// Besides the controller's user-facing signals: the scan time, the pause of
// a continuous scan, the cancel window's stop and the resumption of polling.
class scanRecorder : public controllerRecorder
{
public:
    explicit scanRecorder(protocolClient *c) : controllerRecorder(c)
    {
        QObject::connect(c, &protocolClient::sendScanTime, &context,
                         [this](int size, QString, QString, qlonglong) { events << QStringLiteral("time(%1)").arg(size); });
        QObject::connect(c, &protocolClient::sendShowScanCotinueUi, &context,
                         [this] { events << QStringLiteral("pause()"); });
        QObject::connect(c, &protocolClient::sigSendCacelScanMsg, &context, [this](bool stop) {
            events << QStringLiteral("cancelMsg(%1)").arg(stop ? "true" : "false");
        });
        QObject::connect(c, &protocolClient::doStartGetScanStatus, &context,
                         [this] { events << QStringLiteral("pollingStart()"); });
    }

    QString all() const { return events.join(QLatin1Char(' ')); }
    void clear() { events.clear(); }
};

// Runs `task` on the global pool and keeps this thread's events flowing
// until it ends; the signals it sent have arrived when this returns.
template <typename Task>
auto runOnPool(Task task, int timeoutMs = 120000) -> decltype(task())
{
    auto future = QtConcurrent::run(task);
    const bool done = waitUntil([&future] { return future.isFinished(); }, timeoutMs);
    EXPECT_TRUE(done) << "pool task still running";
    future.waitForFinished();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return future.result();
}

// The record the main window passes: protocol words of a plain colour scan.
inline KivScannerParam scanRecord(const QString &format = QStringLiteral("jpeg"))
{
    KivScannerParam r;
    r.ClientVersion = QStringLiteral("wek");
    r.ColorMode = QStringLiteral("fullcolor");
    r.OriginalSource = QStringLiteral("platen");
    r.OriginalSize = QStringLiteral("a4");
    r.Resolution = 300;
    r.ExposureMode = QStringLiteral("text");
    r.DuplexMode = QStringLiteral("simplex");
    r.DuplexDir = QStringLiteral("book");
    r.Compression = QStringLiteral("jpeg");
    r.CompressionRatio = QStringLiteral("high");
    r.Rotation = QStringLiteral("rot_off");
    r.FileFormat = format;
    r.SpecialMode = QStringLiteral("none");
    r.FileName = QStringLiteral("page_number");
    r.OriginalMedium = QStringLiteral("Normal1");
    return r;
}

inline QByteArray pageBytes(int page, int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + page * 7) & 0xff);
    return b;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scan script serving the given files once the task is FINISHED.
inline kivsim::SimScanScript servingScript(const QVector<kivsim::SimServedFile> &files)
{
    kivsim::SimScanScript s;
    s.taskId = QStringLiteral("task-1");
    s.steps = {kivsim::SimTaskStep::of("QUEUED"), kivsim::SimTaskStep::of("FINISHED", -1)};
    s.files = files;
    return s;
}

// A simulated network device on 127.0.0.1 and a controller built for it the
// way the main window gets one, with the device known to the program.
class networkScanFixture : public ::testing::Test
{
protected:
    static constexpr const char *kDeviceInfo = "net;Quelmar.M1.x;127.0.0.1";

    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        ASSERT_TRUE(dir.isValid());
        outDir = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(outDir));
        kivDevicePort::setLoopbackOverride(device.port());
        wekCommon::setDeviceTestMode(QStringLiteral("no"));
        wekCommon::setIsIDScan(QStringLiteral("no"));
        wekCommon::setShowAllDevices(QStringLiteral("no"));
        wekCommon::setDeviceInfo(QString::fromLatin1(kDeviceInfo));
        wekCommon::setScanModeType(QString());
    }
    void TearDown() override
    {
        recorder.reset();
        controller.reset();
        kivDevicePort::setLoopbackOverride(0);
    }

    // The controller, in the language given, with polling stopped as the main
    // window stops it before a scan.
    void makeController(const QString &language = QStringLiteral("english"),
                        const QString &info = QString::fromLatin1(kDeviceInfo))
    {
        wekCommon::setLanguageShow(language);
        controller = std::make_unique<protocolClient>(info, nullptr);
        recorder = std::make_unique<scanRecorder>(controller.get());
        deviceInfo = info;
    }
    QVector<QString> scan(KivScannerParam &record)
    {
        controller->exitWithStopThQuery();
        protocolClient *c = controller.get();
        const QString out = outDir, info = deviceInfo;
        return runOnPool([c, &record, out, info] { return c->startScanTh(&record, true, out, info); });
    }
    QJsonObject lastStart() const
    {
        const auto starts = device.receivedFrames(kivsim::simtype::kScanStart);
        return starts.isEmpty() ? QJsonObject() : starts.last().jsonObject();
    }

    kivsim::SimDevice device;
    QTemporaryDir dir;
    QString outDir;
    QString deviceInfo;
    std::unique_ptr<protocolClient> controller;
    std::unique_ptr<scanRecorder> recorder;
};

#endif // SCANTESTSUPPORT_H
