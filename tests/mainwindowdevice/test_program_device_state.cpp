// KivScanner started as a process with the simulated device: the window shows
// the device's state soon after it is ready, and the first contact's version
// line.
#include "../app/programSandbox.h"
#include "simdevice.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonObject>

using namespace kivsim;

namespace {

constexpr quint16 kGetConfig = 0x0004;
constexpr quint16 kGetState = 0x0006;
constexpr int kCloseAfterMs = 7000;

// The time stamp that starts each log line ("2024-01-01 12:00:00.123 ...") of
// the first line, from `from` on, that contains `marker`; invalid when none.
QDateTime stampOf(const QStringList &lines, const QString &marker, int from = 0, int *at = nullptr)
{
    for (int i = from; i < lines.size(); ++i) {
        if (!lines.at(i).contains(marker))
            continue;
        if (at)
            *at = i;
        return QDateTime::fromString(lines.at(i).left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    return QDateTime();
}

TEST(ProgramDeviceState, ShowsTheDeviceStateAndVersionLine)
{
    SimDevice device;
    ASSERT_TRUE(device.start());
    device.setReplyFields(kGetConfig, QJsonObject{{"DeviceName", "M1X"},
                                                  {"MfpModelType", "M1X"},
                                                  {"ServerVersion", "S1"},
                                                  {"LocalIp", "127.0.0.1"},
                                                  {"TraySelect", 3}});
    device.setReplyFields(kGetState, QJsonObject{{"DeviceState", "Run"},
                                                 {"DeviceError", 0x300},
                                                 {"TraySelect", 2},
                                                 {"Tray2CurPages", 0},
                                                 {"Tray2PaperSize", "iso-a4-white"},
                                                 {"BwTonerVolumn", 35}});

    ProgramSandbox box(QStringLiteral("devstate"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "No"},
                     {"Language", "UiShow", "english"},
                     {"Devices", "deviceType", "AUTOFIND"},
                     {"Devices", "device1", "Old&127.0.0.1"}});
    box.writeScanSettings();
    const ProgramRun run = box.run("yes", kCloseAfterMs, 60000,
                                   {QStringLiteral("KIV_TEST_DEVICE_INFO=net;Quelmar.M1.x;127.0.0.1"),
                                    QStringLiteral("KIV_TEST_DEVICE_PORT=%1").arg(device.port())});
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_GE(device.receivedCount(kGetState), 1);

    const QStringList lines = run.out.split(QLatin1Char('\n'));
    int readyAt = -1;
    const QDateTime ready = stampOf(lines, QStringLiteral("main ui init finish"), 0, &readyAt);
    ASSERT_TRUE(ready.isValid()) << run.out.toStdString();
    int shownAt = -1;
    const QDateTime shown = stampOf(lines, QStringLiteral("getScanStatusAll finish...."), readyAt, &shownAt);
    ASSERT_TRUE(shown.isValid()) << run.out.toStdString();
    ::testing::Test::RecordProperty("stateShownAfterMs", static_cast<int>(ready.msecsTo(shown)));
    // Soon: what the first read of the polling run brought, not a later read
    // after one of its pauses (counted, not timed, so that a busy machine
    // tells the same).
    ASSERT_FALSE(lines.filter(QStringLiteral("net wait queryScanStatus")).isEmpty()) << run.out.toStdString();
    const QStringList readyToShown = lines.mid(readyAt, shownAt - readyAt);
    EXPECT_LE(readyToShown.filter(QStringLiteral("net wait queryScanStatus")).size(), 1) << run.out.toStdString();

    EXPECT_TRUE(run.out.contains(QStringLiteral("device state is Run")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("error status is  Ink powder empty Toner low")));
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("version line is net M1X 127.0.0.1 client version:V6.1.73 Service Version:S1")))
        << run.out.toStdString();
}

} // namespace
