#ifndef PUSHPROGRAM_H
#define PUSHPROGRAM_H

// KivScanner run as a process with push scan switched on for the simulated
// network device, for the program's push tests and the push strain
// benchmark.
#include "../app/programSandbox.h"
#include "eventwait.h"
#include "fileLimit.h"
#include "simdevice.h"
#include "simheartserver.h"
#include "simpushclient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <memory>

// KivScanner in a sandbox with push scan on ("Yes") for the simulated
// network device at 127.0.0.1, its output folder and what it has printed.
struct PushProgram
{
    // The device's configuration query.
    static constexpr quint16 kGetConfig = 0x0004;

    // fileLimit > 0: the program runs with that limit of open files.
    bool start(rlim_t fileLimit = 0)
    {
        if (!device.start() || !heart.start() || !box.isValid())
            return false;
        outDir = box.dir() + QStringLiteral("/out");
        QDir().mkpath(outDir);
        const QByteArray outSetting = outDir.toUtf8();
        box.writeConfig({{"Log", "LogManage", "No"},
                         {"Log", "OutPutPath", outSetting.constData()},
                         {"Language", "UiShow", "english"},
                         {"Devices", "deviceType", "AUTOFIND"},
                         {"PushScan", "OpenPushScan", "Yes"}});
        box.writeScanSettings();
        return launch(fileLimit, {});
    }

    // The configuration files the program ships, with push scan switched
    // on, and a home folder of its own that has no desktop folder yet: the
    // output folder is the desktop.
    bool startShipped()
    {
        if (!device.start() || !heart.start() || !box.isValid())
            return false;
        const QString home = box.dir() + QStringLiteral("/home");
        if (!QDir().mkpath(home))
            return false;
        outDir = home + QStringLiteral("/Desktop");
        const QString shipped = QFileInfo(QStringLiteral(KIV_SHIPPED_CONFIG)).absolutePath();
        for (const char *name : {"kivScanConfig.ini", "kivScanSetDefault.ini"})
            if (!QFile::copy(shipped + QLatin1Char('/') + QLatin1String(name),
                             box.dir() + QLatin1Char('/') + QLatin1String(name)))
                return false;
        QFile config(box.dir() + QStringLiteral("/kivScanConfig.ini"));
        if (!config.open(QIODevice::ReadWrite))
            return false;
        QByteArray text = config.readAll();
        if (!text.contains("OpenPushScan=No"))
            return false;
        text.replace("OpenPushScan=No", "OpenPushScan=Yes");
        config.resize(0);
        config.write(text);
        config.close();
        return launch(0, {QStringLiteral("HOME=") + home, QStringLiteral("XDG_CONFIG_HOME=") + home + "/.config",
                          QStringLiteral("XDG_DATA_HOME=") + home + "/.local/share"});
    }

    bool launch(rlim_t fileLimit, const QStringList &moreEnv)
    {
        device.setReplyFields(kGetConfig, QJsonObject{{"DeviceName", "M1"}, {"ServerVersion", "S7"}});
        const QStringList env = QStringList{QStringLiteral("KIV_TEST_DEVICE_INFO=net;Quelmar.M1.Y7;127.0.0.1"),
                                            QStringLiteral("KIV_TEST_DEVICE_PORT=%1").arg(device.port()),
                                            QStringLiteral("KIV_TEST_HEART_PORT=%1").arg(heart.port())}
                                + moreEnv;
        if (fileLimit > 0) {
            ChildFileLimit limit(fileLimit);
            if (!limit.isSet())
                return false;
            program = box.start("yes", -1, {}, env + moreSwitches);
        } else {
            program = box.start("yes", -1, {}, env + moreSwitches);
        }
        return program->state() == QProcess::Running;
    }

    ~PushProgram()
    {
        if (program) {
            program->terminate();
            program->waitForFinished(10000);
        }
    }

    // Runs the event loop, collecting what the program prints, until done()
    // holds or the time is up.
    template <typename Done>
    bool running(Done done, int timeoutMs)
    {
        return waitUntil(
            [&] {
                out += QString::fromUtf8(program->readAllStandardOutput());
                err += QString::fromUtf8(program->readAllStandardError());
                return done();
            },
            timeoutMs);
    }

    kivsim::SimPushPlan push(const QString &name, const QByteArray &data, const QString &from) const
    {
        kivsim::SimPushPlan plan;
        plan.port = heart.lastPushFilePort().toUShort();
        plan.source = QHostAddress(from);
        plan.json = kivsim::SimPushPlan::fileNameJson(name);
        plan.data = data;
        plan.pieces = {1500};
        plan.pieceDelayMs = 10;
        return plan;
    }

    bool saved(const QString &name) const
    {
        return out.contains(QStringLiteral("pushscan finish file save in ") + outDir + QLatin1Char('/') + name);
    }

    kivsim::SimDevice device;
    kivsim::SimHeartServer heart;
    ProgramSandbox box{QStringLiteral("push")};
    // More test switches for the program, set before start().
    QStringList moreSwitches;
    QString outDir;
    std::unique_ptr<QProcess> program;
    QString out;
    QString err;
};


#endif // PUSHPROGRAM_H
