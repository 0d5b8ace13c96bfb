/*
 * Reads the discovery inputs from an opened AppConfig into this object's fields: the broadcast
 * probe and known names, the show-all flag, and the USB vendor ids with their product-id-to-model
 * table.
 */
#include "discoverySettings.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "protocol/appconfig.h"

void discoverySettings::readBroadcast(AppConfig &config)
{
    queryRequest = kivcfg::read(config, kivcfg::QueryRequest);
    knownNames = kivcfg::readJoinedGroup(config, kivcfg::GroupBroadCast, kivcfg::QueryRequest.key);
    showAllDevice = kivcfg::read(config, kivcfg::ShowAllDevice);
    // Empty pieces are kept, so "a%%b" gives three probe texts, one of them empty.
    probeTexts = queryRequest.split(QLatin1Char('%'), Qt::KeepEmptyParts);
}

void discoverySettings::readUsb(AppConfig &config)
{
    vids = kivcfg::read(config, kivcfg::Vid);
    productText = kivcfg::readJoinedGroup(config, kivcfg::GroupLinuxUsb, kivcfg::Vid.key);
    pids.clear();
    usbModels.clear();
    // "0123&R7700%0456&" gives models {0123: R7700, 0456: empty} and pids "0123%0456%". A repeated
    // pid keeps the last model in the table but appears twice in pids.
    const QStringList entries = productText.split(QLatin1Char('%'), Qt::KeepEmptyParts);
    for (const QString &entry : entries) {
        if (entry.isEmpty())
            continue;
        const QStringList parts = entry.split(QLatin1Char('&'), Qt::KeepEmptyParts);
        const QString pid = parts.at(0);
        if (pid.isEmpty()) {
            KIV_LOG_WARN("usb product entry without product id skip {}", entry);
            continue;
        }
        usbModels.insert(pid, parts.value(1));
        pids += pid + QLatin1Char('%');
    }
}

QString discoverySettings::knownNamesIn(const QString &cfgPath)
{
    AppConfig config(cfgPath);
    if (!config.iniConfInit(true, false)) {
        KIV_LOG_WARN("known device names not read, no config file {}", cfgPath);
        return QString();
    }
    return kivcfg::readJoinedGroup(config, kivcfg::GroupBroadCast, kivcfg::QueryRequest.key);
}
