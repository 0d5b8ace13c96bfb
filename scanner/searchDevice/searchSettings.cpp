/*
 * Joins the values of a configuration group into one text with no separators, optionally leaving
 * out keys whose names contain a given text. knownNames opens the main configuration file afresh
 * on each call and applies this to group BroadCast, leaving out the probe-text key.
 */
#include "searchSettings.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "protocol/appconfig.h"

#include <QStringList>

namespace searchSettings {

// The skip test is a substring match. With skipKeysWith "QueryRequest", the keys a="x",
// QueryRequest="p", b="y" give "xy", and a key such as "QueryRequest2" would be skipped as well.
QString joinedGroup(AppConfig &config, const char *group, const char *skipKeysWith)
{
    QString joined;
    config.beginGroup(QString::fromLatin1(group));
    const QStringList keys = config.allKeys();
    for (const QString &key : keys) {
        if (!skipKeysWith || !key.contains(QLatin1String(skipKeysWith)))
            joined += config.ReadConfig(key, QString());
    }
    config.endGroup();
    return joined;
}

// Each call opens its own AppConfig on cfgPath. When the file cannot be opened it logs a warning
// and returns an empty text.
QString knownNames(const QString &cfgPath)
{
    AppConfig config(cfgPath);
    if (!config.iniConfInit(true, false)) {
        KIV_LOG_WARN("known device names not read, no config file {}", cfgPath);
        return QString();
    }
    return joinedGroup(config, kivcfg::GroupBroadCast, kivcfg::QueryRequest.key);
}

} // namespace searchSettings
