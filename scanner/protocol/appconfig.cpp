/*
 * Wraps one QSettings on an ini file that iniConfInit() creates on demand; until it has run, every
 * reader returns its default and every writer does nothing. The QSettings is deleted in the
 * destructor, which writes any pending changes to the file.
 */
#include "appconfig.h"

#include <QDebug>
#include <QFile>
#include <QSettings>

AppConfig::AppConfig() = default;

AppConfig::AppConfig(QString path) : iniPath(std::move(path)) {}

AppConfig::~AppConfig()
{
    delete settings;
}

bool AppConfig::iniConfInit(bool mustExist, bool removeFirst)
{
    // A second call reports success without checking mustExist or removing the file again.
    if (settings)
        return true;
    if (mustExist && !QFile::exists(iniPath)) {
        qDebug() << "not find " << iniPath;
        return false;
    }
    if (removeFirst) {
        qDebug() << "del" << iniPath;
        // Removed before QSettings opens the file, so the new object starts from no keys.
        QFile::remove(iniPath);
    }
    settings = new QSettings(iniPath, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return true;
}

// An object that was never opened reads its defaults and writes nothing.

void AppConfig::beginGroup(const QString &group)
{
    if (settings)
        settings->beginGroup(group);
}

void AppConfig::endGroup()
{
    if (settings)
        settings->endGroup();
}

QString AppConfig::ReadConfig(const QString &key, const QString &def)
{
    if (!settings)
        return def;
    return settings->value(key, def).toString();
}

int AppConfig::ReadConfig(const QString &key, const int &def)
{
    // An absent key gives the default; a stored "12abc" fails to parse and gives 0, not the
    // default.
    if (!settings || !settings->contains(key))
        return def;
    bool ok = false;
    const int value = settings->value(key).toString().toInt(&ok, 10);
    return ok ? value : 0;
}

void AppConfig::WriteConfig(const QString &key, const QString &value)
{
    if (settings)
        settings->setValue(key, value);
}

void AppConfig::WriteConfig(const QString &key, const int &value)
{
    if (settings)
        settings->setValue(key, QString::number(value, 10));
}

QStringList AppConfig::allKeys()
{
    return settings ? settings->allKeys() : QStringList();
}

bool AppConfig::sync()
{
    if (!settings)
        return false;
    settings->sync();
    return settings->status() == QSettings::NoError;
}
