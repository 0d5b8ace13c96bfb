#ifndef DEVICEFAMILY_H
#define DEVICEFAMILY_H

#include <QString>

// The device family numbers every device client is built with, and the
// model-list tests that choose them. The lists are wekCommon's.
namespace kivDeviceFamily {

enum : int {
    Common = 0,
    R7700 = 2,
    Wz = 3,
    R7700MultiScan = 4,
    Hb7Net = 5,
};

enum class WzMatch {
    NoDeviceName, // no current device yet: nothing can be said
    ByName,       // the current device name occurs in the Wz list
    ByModelType,  // its model type from the last configuration reply does
    None,
};

// The current device (wekCommon's name, then its model type) against the Wz
// list, both as case-sensitive substrings of the list text.
WzMatch currentWzMatch();

// R7700 (2) for a name of the R7700 list, R7700MultiScan (4) when it is in the
// Lq4 multi-scan list too; Common otherwise.
int r7700FamilyOfName(const QString &deviceName);

// The same for a USB id key "VID_xxxx&PID_yyyy" against the two USB id lists.
int r7700FamilyOfUsbKey(const QString &key);

} // namespace kivDeviceFamily

#endif // DEVICEFAMILY_H
