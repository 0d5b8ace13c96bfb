#ifndef SEARCHSETTINGS_H
#define SEARCHSETTINGS_H

// Reading the search entries of the main configuration file that the device
// searches share: whole groups joined into one list text, and the known
// device names that a discovery reply is matched against.

#include <QString>

class AppConfig;

namespace searchSettings {

// Every value of a group of an opened file, in the order of its keys, joined
// with nothing between them; keys whose name contains skipKeysWith (when
// given) are left out.
QString joinedGroup(AppConfig &config, const char *group, const char *skipKeysWith = nullptr);

// The known device names: every value of group BroadCast but the probe text,
// read now from the main configuration file at cfgPath (empty when the file
// cannot be opened), so that a search sees what the start-up search saw.
QString knownNames(const QString &cfgPath);

} // namespace searchSettings

#endif // SEARCHSETTINGS_H
