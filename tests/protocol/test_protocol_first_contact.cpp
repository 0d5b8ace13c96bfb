// The first network status report: the controller reads the device's
// configuration once and takes its name, model type, server version and
// tray selection; the device info, family and remembered device follow.
#include "protocolTestSupport.h"

#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "protocol/devicePort.h"
#include "simdevice.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kivsim;

namespace {

// Request type of the configuration request. The sim device counts frames and applies faults and
// reply fields by this value.
constexpr quint16 kGetConfig = 0x0004;
// Bound for the first status report, which in these tests comes after the contact.
constexpr int kFirstReportMs = 4000;

QString readDevice1(const QString &iniPath)
{
    AppConfig config(iniPath);
    if (!config.iniConfInit(true, false))
        return QStringLiteral("<no file>");
    config.beginGroup(QStringLiteral("Devices"));
    const QString value = config.ReadConfig(QStringLiteral("device1"), QStringLiteral("<none>"));
    config.endGroup();
    return value;
}

// Each test writes its own ini in a temporary folder and points the program at it, so every run
// starts from a known remembered device.
class FirstContact : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        iniPath = dir.filePath(QStringLiteral("kivScanConfig.ini"));
        wekCommon::setCfgFilePath(iniPath);
        wekCommon::setLanguageShow(QStringLiteral("english"));
        wekCommon::setDeviceTestMode(QStringLiteral("no"));
    }
    // The loopback override is process-wide, so it is cleared for the tests that follow.
    void TearDown() override { kivDevicePort::setLoopbackOverride(0); }

    // A device answering with `replyFields`, the program's state as a search
    // would leave it, and a controller for that device.
    void start(const char *replyJson, const char *deviceInfo, bool manual, const char *device1)
    {
        // Order matters here. The device must be listening, redirected to and primed with its
        // reply before the controller exists, because the controller makes its first contact by
        // itself once built.
        device = std::make_unique<SimDevice>();
        ASSERT_TRUE(device->start());
        kivDevicePort::setLoopbackOverride(device->port());
        device->setReplyFields(kGetConfig, QJsonDocument::fromJson(replyJson).object());
        // The ini is rewritten on every call so each table row starts from its own remembered
        // device.
        QFile::remove(iniPath);
        QFile ini(iniPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Devices]\ndevice1=") + device1 + "\n");
        ini.close();
        // The shared device info, manual flag, model type and server version are set as a search
        // would leave them, since the contact reads and overwrites them.
        wekCommon::setDeviceInfo(QString::fromUtf8(deviceInfo));
        wekCommon::setDeviceIsManual(manual);
        wekCommon::setScanModeType(QString());
        wekCommon::setShowServerVersion(QString());
        controller = std::make_unique<protocolClient>(QString::fromUtf8(deviceInfo), nullptr);
        recorder = std::make_unique<controllerRecorder>(controller.get());
    }
    // Waits until at least count status reports are recorded or the bound passes, and returns
    // whether they came.
    bool waitForStatus(int count = 1)
    {
        return waitUntil([this, count] { return recorder->count(QStringLiteral("status(")) >= count; }, kFirstReportMs);
    }

    QTemporaryDir dir;
    QString iniPath;
    std::unique_ptr<SimDevice> device;
    std::unique_ptr<protocolClient> controller;
    std::unique_ptr<controllerRecorder> recorder;
};

// The contact sits between the run error and the first state. Its type event carries the model
// type and the tray selection, and the reply's name, address, version and model type reach the
// shared state and the ini.
TEST_F(FirstContact, FirstReportRunsTheContactBetweenRunAndStatus)
{
    start(R"({"DeviceName":"M1X","MfpModelType":"M1X","ServerVersion":"S1","LocalIp":"127.0.0.1","TraySelect":3})",
          "net;Quelmar.M1.x;127.0.0.1", false, "Old&127.0.0.1");
    ASSERT_TRUE(waitForStatus()) << recorder->events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(recorder->events.mid(0, 3),
              QStringList({"error(run,)", "type(M1X,3)", "status(state,false)"}));

    // Exactly one configuration request is sent, with keyword GetConfig and a client version made
    // of the local host name and the program's version.
    const QVector<SimReceivedFrame> configs = device->receivedFrames(kGetConfig);
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].jsonString(QStringLiteral("Keywords")), QStringLiteral("GetConfig"));
    EXPECT_EQ(configs[0].jsonString(QStringLiteral("ClientVersion")),
              QHostInfo::localHostName() + QStringLiteral("@wek_V6.1.73"));
    EXPECT_EQ(wekCommon::getServerVersion(), QStringLiteral("S1"));
    EXPECT_EQ(wekCommon::getDeviceModeType(), QStringLiteral("M1X"));
    // The remembered device is written as the reply's name, then "&", then its address.
    EXPECT_EQ(readDevice1(iniPath), QStringLiteral("M1X&127.0.0.1"));

    // Later reports carry the state only; the contact is made once.
    ASSERT_TRUE(waitUntil([this] { return recorder->count(QStringLiteral("status(")) >= 2; }, 8000));
    EXPECT_EQ(recorder->count(QStringLiteral("type(")), 1);
    EXPECT_EQ(device->receivedCount(kGetConfig), 1);
}

// For a discovered device the rows show the following. A name longer than the model part of the
// old name replaces it, with the vendor prefix added only in the shared text. It is written as
// name&address only when the old record has an "&", and it makes the device manual. A name equal
// to the model part, a two-character name, or a model type used in place of a missing name changes
// only the shared text. An empty address is left empty only in the shared text.
TEST_F(FirstContact, NamesFamilyAndRememberedDevice)
{
    // For a manual device both texts get the same value. The prefix is added to K5, BZQ-JT1 and
    // R7710 but not to JT-100. A name that already has the prefix is kept as it is, also in the
    // remembered device.
    const struct
    {
        const char *what;
        const char *reply;
        const char *info;
        bool manual;
        const char *device1;
        // expected
        const char *controllerInfo; // empty: the constructor's text
        const char *globalInfo;
        const char *device1After;
        bool manualAfter;
        // Family after the contact: a new name in the R7700 family gives 2, and renaming the Hb7
        // device gives 0.
        int family;
    } cases[] = {
        {"discovered, longer name", R"({"DeviceName":"M1X","LocalIp":"127.0.0.1"})", "net;Quelmar.M1.x;127.0.0.1",
         false, "Old&127.0.0.1", "net;M1X;127.0.0.1", "net;Quelmar.M1X;127.0.0.1", "M1X&127.0.0.1", true, 0},
        {"remembered value of one part", R"({"DeviceName":"M1X","LocalIp":"127.0.0.1"})",
         "net;Quelmar.M1.x;127.0.0.1", false, "Old", "net;M1X;127.0.0.1", "net;Quelmar.M1X;127.0.0.1", "Old", true, 0},
        {"discovered, name is the model part", R"({"DeviceName":"M1","LocalIp":"127.0.0.1"})",
         "net;Quelmar.M1.x;127.0.0.1", false, "Old&127.0.0.1", "", "net;Quelmar.M1;127.0.0.1", "Old&127.0.0.1",
         false, 0},
        {"discovered, two characters", R"({"DeviceName":"AB","LocalIp":"127.0.0.1"})", "net;Quelmar.M1.x;127.0.0.1",
         false, "Old&127.0.0.1", "", "net;Quelmar.AB;127.0.0.1", "Old&127.0.0.1", false, 0},
        {"model type when no name", R"({"DeviceName":"","MfpModelType":"MT5","LocalIp":"127.0.0.1"})",
         "net;Quelmar.M1.x;127.0.0.1", false, "Old&127.0.0.1", "", "net;Quelmar.MT5;127.0.0.1", "Old&127.0.0.1",
         false, 0},
        {"empty address", R"({"DeviceName":"M1X","LocalIp":""})", "net;Quelmar.M1.x;127.0.0.1", false,
         "Old&127.0.0.1", "net;M1X;127.0.0.1", "net;Quelmar.M1X;", "M1X&127.0.0.1", true, 0},
        {"discovered R7700 family", R"({"DeviceName":"R7700","LocalIp":"127.0.0.1"})", "net;Quelmar.M1.x;127.0.0.1",
         false, "Old&127.0.0.1", "net;R7700;127.0.0.1", "net;Quelmar.R7700;127.0.0.1", "R7700&127.0.0.1", true, 2},
        {"Hb7 renamed leaves its family", R"({"DeviceName":"HB7-6000X","LocalIp":"127.0.0.1"})",
         "net;Quelmar.HB7-6000;127.0.0.1", false, "Old&127.0.0.1", "net;HB7-6000X;127.0.0.1",
         "net;Quelmar.HB7-6000X;127.0.0.1", "HB7-6000X&127.0.0.1", true, 0},
        {"manual, plain name", R"({"DeviceName":"K5","LocalIp":"127.0.0.1"})", "net;XXX.BZQ-XXX.XXX;127.0.0.1", true,
         "Old&127.0.0.1", "net;Quelmar.K5;127.0.0.1", "net;Quelmar.K5;127.0.0.1", "K5&127.0.0.1", true, 0},
        {"manual, JT outside the series", R"({"DeviceName":"JT-100","LocalIp":"127.0.0.1"})",
         "net;XXX.BZQ-XXX.XXX;127.0.0.1", true, "Old&127.0.0.1", "net;JT-100;127.0.0.1", "net;JT-100;127.0.0.1",
         "JT-100&127.0.0.1", true, 0},
        {"manual, JT of a series", R"({"DeviceName":"BZQ-JT1","LocalIp":"127.0.0.1"})",
         "net;XXX.BZQ-XXX.XXX;127.0.0.1", true, "Old&127.0.0.1", "net;Quelmar.BZQ-JT1;127.0.0.1",
         "net;Quelmar.BZQ-JT1;127.0.0.1", "BZQ-JT1&127.0.0.1", true, 0},
        {"manual, prefix already there", R"({"DeviceName":"Quelmar.BZQ-JT1","LocalIp":"127.0.0.1"})",
         "net;XXX.BZQ-XXX.XXX;127.0.0.1", true, "Old&127.0.0.1", "net;Quelmar.BZQ-JT1;127.0.0.1",
         "net;Quelmar.BZQ-JT1;127.0.0.1", "Quelmar.BZQ-JT1&127.0.0.1", true, 0},
        {"manual R7700", R"({"DeviceName":"R7710","LocalIp":"127.0.0.1"})", "net;XXX.BZQ-XXX.XXX;127.0.0.1", true,
         "Old&127.0.0.1", "net;Quelmar.R7710;127.0.0.1", "net;Quelmar.R7710;127.0.0.1", "R7710&127.0.0.1", true, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new device and controller, because the previous controller was reset at
        // the end of the last row.
        start(c.reply, c.info, c.manual, c.device1);
        ASSERT_TRUE(waitForStatus()) << recorder->events.join(QLatin1Char(' ')).toStdString();
        const QString expectedController = QString::fromUtf8(*c.controllerInfo ? c.controllerInfo : c.info);
        EXPECT_EQ(protocolClientTestAccess::deviceInfo(controller.get()), expectedController);
        EXPECT_EQ(wekCommon::getDeviceInfo(), QString::fromUtf8(c.globalInfo));
        EXPECT_EQ(readDevice1(iniPath), QString::fromUtf8(c.device1After));
        EXPECT_EQ(wekCommon::getDeviceIsManual(), c.manualAfter);
        EXPECT_EQ(protocolClientTestAccess::deviceType(controller.get()), c.family);
        // The controller goes before the next start() replaces the device, so only the next row's
        // controller contacts the next device.
        controller.reset();
    }
}

// A name that would break the ";"-separated device info or the "&"-separated
// remembered device is not used; the rest of the contact goes on.
TEST_F(FirstContact, UnusableDeviceNameChangesNothing)
{
    // Sixty-five characters counts as too long here. The other names carry ";", "&", a line break
    // or a control character.
    const QString tooLong = QString(65, QLatin1Char('x'));
    for (const QString &name : {QStringLiteral("a;b"), QStringLiteral("a&b"), QStringLiteral("a\nb"),
                                QStringLiteral("a") + QChar(0x7f), tooLong}) {
        SCOPED_TRACE(name.toStdString());
        QJsonObject reply{{"DeviceName", name}, {"MfpModelType", "M1X"}, {"ServerVersion", "S2"},
                          {"LocalIp", "127.0.0.1"}, {"TraySelect", 2}};
        // The reply is built with QJsonDocument so the line break and the control character reach
        // the device as escaped JSON.
        start(QJsonDocument(reply).toJson(QJsonDocument::Compact).constData(), "net;Quelmar.TR.x;127.0.0.1", false,
              "Old&127.0.0.1");
        ASSERT_TRUE(waitForStatus()) << recorder->events.join(QLatin1Char(' ')).toStdString();
        // Every name-based change is skipped, yet the model type and the tray still arrive in the
        // type event.
        EXPECT_EQ(protocolClientTestAccess::deviceInfo(controller.get()), QStringLiteral("net;Quelmar.TR.x;127.0.0.1"));
        EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("net;Quelmar.TR.x;127.0.0.1"));
        EXPECT_EQ(readDevice1(iniPath), QStringLiteral("Old&127.0.0.1"));
        EXPECT_FALSE(wekCommon::getDeviceIsManual());
        EXPECT_EQ(protocolClientTestAccess::deviceType(controller.get()), 0);
        EXPECT_EQ(recorder->events.mid(0, 3), QStringList({"error(run,)", "type(M1X,2)", "status(state,false)"}));
        controller.reset();
    }
}

TEST_F(FirstContact, ConfigurationWithoutReplyIsNotRepeated)
{
    // The reply fields are empty.
    start("{}", "net;Quelmar.M1.x;127.0.0.1", false, "Old&127.0.0.1");
    // Set after the start: the controller's first request meets it.
    device->addFault(kGetConfig, SimFault::CloseWithoutReply, -1);
    // Two reports show that polling went on past the failed contact.
    ASSERT_TRUE(waitUntil([this] { return recorder->count(QStringLiteral("status(")) >= 2; }, 8000))
        << recorder->events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(recorder->count(QStringLiteral("type(")), 0);
    EXPECT_EQ(recorder->events.first(), QStringLiteral("error(run,)"));
    // At most two configuration requests are allowed over those two reports.
    EXPECT_LE(device->receivedCount(kGetConfig), 2);
    const int asked = device->receivedCount(kGetConfig);
    // A further 3.5 s with no new request shows the contact is not asked again on later reports.
    pumpFor(3500);
    EXPECT_EQ(device->receivedCount(kGetConfig), asked);
    // Without a reply neither the device text nor the remembered device is touched.
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("net;Quelmar.M1.x;127.0.0.1"));
    EXPECT_EQ(readDevice1(iniPath), QStringLiteral("Old&127.0.0.1"));
}

// Two devices on one port (the port override is process-wide): the first on
// 127.0.0.1, the second on 127.0.0.2.
bool startPair(SimDevice &first, SimDevice &second)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (first.start(QHostAddress(QStringLiteral("127.0.0.1")), 0)
            && second.start(QHostAddress(QStringLiteral("127.0.0.2")), first.port()))
            return true;
        first.stop();
        second.stop();
    }
    return false;
}

// The user picks another device while the first contact still waits for the
// old device's slow configuration reply: that reply is of a device the
// controller has left, and nothing of it may reach the new target.
TEST_F(FirstContact, AReplyOutrunByADeviceChangeIsDropped)
{
    SimDevice oldDevice;
    SimDevice newDevice;
    ASSERT_TRUE(startPair(oldDevice, newDevice));
    kivDevicePort::setLoopbackOverride(oldDevice.port());
    // The old device delays its configuration reply by 2.5 s, leaving time for the change to land
    // while the request is still waiting.
    SimFaultRule slow;
    slow.requestType = kGetConfig;
    slow.fault = SimFault::SlowReply;
    slow.delayMs = 2500;
    oldDevice.addFault(slow);
    oldDevice.setReplyFields(kGetConfig, QJsonObject{{"DeviceName", "OLDDEV"}, {"MfpModelType", "OLDMT"},
                                                     {"ServerVersion", "S-old"}, {"LocalIp", "127.0.0.1"},
                                                     {"TraySelect", 1}});
    // A name of two characters leaves a discovered device's record alone.
    newDevice.setReplyFields(kGetConfig, QJsonObject{{"DeviceName", "NB"}, {"MfpModelType", "NEWMT"},
                                                     {"ServerVersion", "S-new"}, {"LocalIp", "127.0.0.2"},
                                                     {"TraySelect", 2}});
    {
        QFile ini(iniPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Devices]\ndevice1=Old&127.0.0.1\n");
    }
    const QString oldInfo = QStringLiteral("net;Quelmar.M1.x;127.0.0.1");
    const QString newInfo = QStringLiteral("net;Quelmar.M2.y;127.0.0.2");
    wekCommon::setDeviceInfo(oldInfo);
    wekCommon::setDeviceIsManual(false);
    wekCommon::setScanModeType(QString());
    wekCommon::setShowServerVersion(QString());
    controller = std::make_unique<protocolClient>(oldInfo, nullptr);
    recorder = std::make_unique<controllerRecorder>(controller.get());

    // The change comes from the UI thread's event loop, as the connection
    // choice's would, once the old device has the request.
    QObject uiThread;
    bool changed = false;
    oldDevice.setFrameSink([&](const SimReceivedFrame &frame) {
        if (frame.type != kGetConfig)
            return;
        // The change follows the order of a device switch: the shared text first, then stopping
        // the poll, then init with the new text.
        QMetaObject::invokeMethod(&uiThread, [&] {
            recorder->events << QStringLiteral("change");
            wekCommon::setDeviceInfo(newInfo);
            controller->exitWithStopThQuery();
            controller->init(newInfo);
            changed = true;
        }, Qt::QueuedConnection);
    });

    // The type event expected here is the new device's, and the 20 s bound covers the slow reply.
    ASSERT_TRUE(waitUntil([&] { return recorder->count(QStringLiteral("type(")) >= 1; }, 20000))
        << recorder->events.join(QLatin1Char(' ')).toStdString();
    // The sink captures locals by reference, so it is removed before they go out of scope.
    oldDevice.setFrameSink(nullptr);
    ASSERT_TRUE(changed);
    // A copy is taken, so every index is taken from one fixed list.
    const QStringList events = recorder->events;
    // Each device was asked once: the old request is not repeated and the new device gets its own.
    EXPECT_EQ(oldDevice.receivedCount(kGetConfig), 1);
    EXPECT_EQ(newDevice.receivedCount(kGetConfig), 1);
    // After the change only the new device is heard: its contact comes
    // before any state is handed on.
    const QStringList afterChange = events.mid(events.indexOf(QStringLiteral("change")));
    EXPECT_EQ(afterChange.filter(QStringLiteral("type(")), QStringList{QStringLiteral("type(NEWMT,2)")})
        << events.join(QLatin1Char(' ')).toStdString();
    const int firstState = afterChange.indexOf(QRegularExpression(QStringLiteral("status\\(.*")));
    EXPECT_LT(afterChange.indexOf(QStringLiteral("type(NEWMT,2)")), firstState)
        << events.join(QLatin1Char(' ')).toStdString();
    // The shared state takes only the new device's values. The two-character name changes the
    // shared text but leaves the remembered device and the manual flag alone.
    EXPECT_EQ(wekCommon::getServerVersion(), QStringLiteral("S-new"));
    EXPECT_EQ(wekCommon::getDeviceModeType(), QStringLiteral("NEWMT"));
    EXPECT_EQ(protocolClientTestAccess::deviceInfo(controller.get()), newInfo);
    EXPECT_EQ(protocolClientTestAccess::address(controller.get()), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("net;Quelmar.NB;127.0.0.2"));
    EXPECT_EQ(readDevice1(iniPath), QStringLiteral("Old&127.0.0.1"));
    EXPECT_FALSE(wekCommon::getDeviceIsManual());
    controller.reset();
}

} // namespace
