// KivScanner started as a process with push scan switched on ("Yes") for a
// simulated network device: the heartbeat starts about 3 s after start-up and
// announces a listening port, the device's pushes land, pushes from another
// address do not, and a heartbeat gone silent turns push scan off for good.
#include "../app/programSandbox.h"
#include "bytePattern.h"
#include "eventwait.h"
#include "simdevice.h"
#include "simheartserver.h"
#include "simpushclient.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>

using namespace kivsim;

namespace {

constexpr quint16 kGetConfig = 0x0004;
const QString kWarning = QStringLiteral("auto-answer: tip|Push scan service disconnect, service version");

// The time stamp ("2024-01-01 12:00:00.123 ...") of the first log line that
// contains marker; invalid when none.
QDateTime stampOf(const QString &log, const QString &marker)
{
    for (const QString &line : log.split(QLatin1Char('\n')))
        if (line.contains(marker))
            return QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return QDateTime();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ProgramPushScan, PushScanSwitchedOnWithYes)
{
    SimDevice device;
    ASSERT_TRUE(device.start());
    device.setReplyFields(kGetConfig, QJsonObject{{"DeviceName", "M1"}, {"ServerVersion", "S7"}});
    SimHeartServer heart;
    ASSERT_TRUE(heart.start());

    ProgramSandbox box(QStringLiteral("push"));
    ASSERT_TRUE(box.isValid());
    const QString outDir = box.dir() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(outDir));
    const QByteArray outSetting = outDir.toUtf8();
    box.writeConfig({{"Log", "LogManage", "No"},
                     {"Log", "OutPutPath", outSetting.constData()},
                     {"Language", "UiShow", "english"},
                     {"Devices", "deviceType", "AUTOFIND"},
                     {"PushScan", "OpenPushScan", "Yes"}});
    box.writeScanSettings();
    std::unique_ptr<QProcess> program =
        box.start("yes", -1, {},
                  {QStringLiteral("KIV_TEST_DEVICE_INFO=net;Quelmar.M1.Y7;127.0.0.1"),
                   QStringLiteral("KIV_TEST_DEVICE_PORT=%1").arg(device.port()),
                   QStringLiteral("KIV_TEST_HEART_PORT=%1").arg(heart.port())});
    ASSERT_EQ(program->state(), QProcess::Running);
    QString out;
    QString err;
    const auto running = [&](auto done, int timeoutMs) {
        return waitUntil(
            [&] {
                out += QString::fromUtf8(program->readAllStandardOutput());
                err += QString::fromUtf8(program->readAllStandardError());
                return done();
            },
            timeoutMs);
    };
    const auto push = [&](const QString &name, const QByteArray &data, const QString &from) {
        SimPushPlan plan;
        plan.port = heart.lastPushFilePort().toUShort();
        plan.source = QHostAddress(from);
        plan.json = SimPushPlan::fileNameJson(name);
        plan.data = data;
        plan.pieces = {1500};
        plan.pieceDelayMs = 10;
        return plan;
    };

    // The heartbeat: about 3 s after start-up, announcing a listening port.
    ASSERT_TRUE(running([&] { return heart.reportCount() >= 1; }, 30000)) << out.toStdString();
    const QDateTime ready = stampOf(out, QStringLiteral("main ui init finish"));
    const QDateTime started = stampOf(out, QStringLiteral("connectedToServer ip 127.0.0.1"));
    ASSERT_TRUE(ready.isValid() && started.isValid()) << out.toStdString();
    EXPECT_GE(ready.msecsTo(started), 2500);
    EXPECT_LE(ready.msecsTo(started), 10000);
    EXPECT_EQ(heart.acceptedConnections(), 1);
    const int port = heart.lastPushFilePort().toInt();
    EXPECT_GE(port, 1024);
    EXPECT_LE(port, 65535);

    // From the device: lands byte-equal and is listed.
    const QByteArray page = pattern(6000, 1);
    SimPushClient first;
    ASSERT_TRUE(first.start(push(QStringLiteral("page.jpg"), page, QStringLiteral("127.0.0.1"))));
    const QString pagePath = outDir + QStringLiteral("/page.jpg");
    ASSERT_TRUE(running([&] { return out.contains(QStringLiteral("pushscan finish file save in ") + pagePath); }, 15000))
        << out.toStdString();
    EXPECT_EQ(fileBytes(pagePath), page);

    // From another address: closed, nothing written.
    SimPushClient stranger;
    ASSERT_TRUE(stranger.start(push(QStringLiteral("stranger.jpg"), page, QStringLiteral("127.0.0.2"))));
    ASSERT_TRUE(running([&] { return stranger.isFinished(); }, 15000));
    EXPECT_TRUE(running([&] { return out.contains(QStringLiteral("not the current device")); }, 5000));
    EXPECT_FALSE(QFile::exists(outDir + QStringLiteral("/stranger.jpg")));

    // Overlapping pushes both land.
    const QByteArray one = pattern(30000, 2);
    const QByteArray two = pattern(25000, 3);
    SimPushClient pushOne;
    SimPushClient pushTwo;
    ASSERT_TRUE(pushOne.start(push(QStringLiteral("one.pdf"), one, QStringLiteral("127.0.0.1"))));
    ASSERT_TRUE(pushTwo.start(push(QStringLiteral("two.pdf"), two, QStringLiteral("127.0.0.1"))));
    ASSERT_TRUE(running(
        [&] {
            return out.contains(QStringLiteral("pushscan finish file save in ") + outDir + QStringLiteral("/one.pdf"))
                && out.contains(QStringLiteral("pushscan finish file save in ") + outDir + QStringLiteral("/two.pdf"));
        },
        15000))
        << out.toStdString();
    EXPECT_EQ(fileBytes(outDir + QStringLiteral("/one.pdf")), one);
    EXPECT_EQ(fileBytes(outDir + QStringLiteral("/two.pdf")), two);

    // The heartbeat falls silent: push scan stops, is switched off in the
    // configuration, and the user is warned once.
    heart.setReply(SimHeartReply::silence());
    ASSERT_TRUE(running([&] { return err.contains(kWarning); }, 45000)) << err.toStdString();
    QSettings config(box.dir() + QStringLiteral("/kivScanConfig.ini"), QSettings::IniFormat);
    EXPECT_EQ(config.value(QStringLiteral("PushScan/OpenPushScan")).toString(), QStringLiteral("No"));
    SimPushClient late;
    ASSERT_TRUE(late.start(push(QStringLiteral("late.jpg"), page, QStringLiteral("127.0.0.1"))));
    ASSERT_TRUE(running([&] { return late.isFinished(); }, 15000));
    EXPECT_FALSE(late.result().connected);
    // Another heartbeat period: no second warning, the heartbeat is gone.
    running([] { return false; }, 6000);
    EXPECT_EQ(err.count(kWarning), 1) << err.toStdString();
    EXPECT_EQ(heart.openConnections(), 0);

    program->terminate();
    program->waitForFinished(10000);
}
