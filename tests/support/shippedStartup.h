#ifndef SHIPPEDSTARTUP_H
#define SHIPPEDSTARTUP_H

// The program's start-up with the configuration files it ships
// (scanner/resources), copied into a folder of the test's own: the switches
// main reads from kivScanConfig.ini, then the device search's load of the
// model, paper-size and file-format lists, which also makes the copied files
// the ones the program reads and writes. Needs KIV_SHIPPED_CONFIG, the path of
// the shipped kivScanConfig.ini; kivScanSetDefault.ini lies beside it.
#include "../searchdevice/searchDeviceTestAccess.h"

#include "protocol/appconfig.h"
#include "startupSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

inline QString shippedFile(const char *name)
{
    return QFileInfo(QStringLiteral(KIV_SHIPPED_CONFIG)).absolutePath() + QLatin1Char('/') + QLatin1String(name);
}

inline bool startWithShippedConfig(const QString &appDir)
{
    for (const char *name : {"kivScanConfig.ini", "kivScanSetDefault.ini"}) {
        const QString copy = appDir + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(copy);
        if (!QFile::copy(shippedFile(name), copy))
            return false;
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    {
        AppConfig config(appDir + QStringLiteral("/kivScanConfig.ini"));
        if (!config.iniConfInit(true, false))
            return false;
        startupSettings settings;
        settings.read(config);
        settings.apply();
    }
    searchDevice search;
    return searchDeviceTestAccess::load(search, appDir);
}

#endif // SHIPPEDSTARTUP_H
