#ifndef PREVIEWSCANFIXTURE_H
#define PREVIEWSCANFIXTURE_H

// A panel whose preview runs the process-wide scan controller against the
// simulated device on 127.0.0.1, which serves one 827 x 1169 JPEG page.
// The controller is a singleton that keeps the device it first reached: one
// device family per test program, and one device for all its tests.
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "simdevice.h"

#include "../support/pictureBytes.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>

class PreviewScan : public PanelTest
{
protected:
    static void SetUpTestSuite()
    {
        sharedDevice = std::make_unique<kivsim::SimDevice>();
        sharedDevice->start();
    }
    static void TearDownTestSuite() { sharedDevice.reset(); }

    void SetUp() override
    {
        PanelTest::SetUp();
        ASSERT_GT(device.port(), 0) << "the simulated device did not start";
        device.clearLog();
        kivDevicePort::setLoopbackOverride(device.port());
        kivsim::SimScanScript script;
        script.steps = {kivsim::SimTaskStep::of("SCANNED", 1), kivsim::SimTaskStep::of("FINISHED", 1)};
        script.files = {kivsim::SimServedFile::fromData(QStringLiteral("scan_0001.jpg"), page())};
        device.setScanScript(script);
        // The controller's log lines, to tell a build without its scan task.
        sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(2000);
        spdlog::drop(kivlog::kFileLoggerName);
        auto logger = std::make_shared<spdlog::logger>(kivlog::kFileLoggerName, sink);
        logger->set_pattern("%v");
        spdlog::register_logger(logger);
    }
    void TearDown() override
    {
        PanelTest::TearDown();
        kivDevicePort::setLoopbackOverride(0);
        spdlog::drop(kivlog::kFileLoggerName);
    }

    static QByteArray page() { return whiteA4PageJpeg(); }

    bool logged(const QString &text) const
    {
        for (const std::string &line : sink->last_formatted()) {
            if (QString::fromStdString(line).contains(text))
                return true;
        }
        return false;
    }

    // Builds the panel for the device, initialises it again as a device
    // change does, and presses the preview button with
    // the label at 600 x 400. Records, for each setScanBtnUse, how many scan
    // starts the device had seen and whether a picture was shown yet.
    void preview(const PanelSetup &setup)
    {
        wekCommon::setDeviceInfo(setup.deviceInfo);
        ASSERT_TRUE(makePanel(setup));
        // A later init (a device change) keeps the first output folder.
        ASSERT_TRUE(panel->init(QString(), setup.deviceInfo));
        QObject::connect(panel.get(), &setting::setScanBtnUse, [this](bool on) {
            scanButton << QStringLiteral("%1@%2,%3")
                              .arg(QLatin1String(on ? "true" : "false"))
                              .arg(device.receivedCount(kivsim::simtype::kScanStart))
                              .arg(settingTestAccess::previewFiles(*panel).size());
        });
        panel->findChild<QLabel *>(QStringLiteral("labelView"))->resize(600, 400);
        panel->findChild<QPushButton *>(QStringLiteral("btnGetPreview"))->click();
    }

    // The scan-start body the device received.
    QJsonObject scanStart() const
    {
        const auto frames = device.receivedFrames(kivsim::simtype::kScanStart);
        return frames.isEmpty() ? QJsonObject() : frames.first().jsonObject();
    }

    static inline std::unique_ptr<kivsim::SimDevice> sharedDevice;
    kivsim::SimDevice &device = *sharedDevice;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    QStringList scanButton;
};

// The controller's scan task lands with the scan issue; until then it only
// logs that it is not there and returns nothing.
#define SKIP_WITHOUT_SCAN_TASK()                                                                   \
    do {                                                                                           \
        if (device.receivedCount(kivsim::simtype::kScanStart) == 0 && logged("scan task not available")) \
            GTEST_SKIP() << "the controller's scan task is not in this build";                     \
    } while (false)

#endif // PREVIEWSCANFIXTURE_H
