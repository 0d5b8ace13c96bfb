/*
 * Reads, writes and interprets single configuration entries through a kivConfigKey. Each access
 * opens the entry's group, touches the key and closes the group again, so the file is left at top
 * level for the next call.
 */
#include "kivConfigKeys.h"

#include "protocol/appconfig.h"

namespace kivcfg {

QString read(AppConfig &config, const kivConfigKey &entry)
{
    config.beginGroup(QString::fromLatin1(entry.group));
    const QString value = config.ReadConfig(QString::fromLatin1(entry.key), QString::fromUtf8(entry.defaultText));
    config.endGroup();
    return value;
}

void write(AppConfig &config, const kivConfigKey &entry, const QString &value)
{
    config.beginGroup(QString::fromLatin1(entry.group));
    config.WriteConfig(QString::fromLatin1(entry.key), value);
    config.endGroup();
}

bool isOn(const kivConfigKey &entry, const QString &value)
{
    switch (entry.spelling) {
    case kivSwitchSpelling::ExactYes:
        return value == QLatin1String("Yes");
    case kivSwitchSpelling::UpperYes:
        return value.toUpper() == QLatin1String("YES");
    case kivSwitchSpelling::UpperNotNo:
        // Example: an absent value whose default is empty reads as "", and "" is not "NO", so it
        // counts as on.
        return value.toUpper() != QLatin1String("NO");
    case kivSwitchSpelling::NotASwitch:
        break;
    }
    return false;
}

} // namespace kivcfg
