/*
 * Sorts the current or given device into a family by testing its name or USB key against model
 * lists that wekCommon supplies.
 */
#include "deviceFamily.h"

#include "common/wekcommon.h"

kivDeviceFamily::WzMatch kivDeviceFamily::currentWzMatch()
{
    const QString name = wekCommon::getDeviceName();
    if (name.isEmpty())
        return WzMatch::NoDeviceName;
    const QString wzList = wekCommon::getWz();
    if (wzList.contains(name))
        return WzMatch::ByName;
    const QString modelType = wekCommon::getDeviceModeType();
    // An empty model type is skipped, since QString::contains of an empty string is always true
    // and would match any list.
    if (!modelType.isEmpty() && wzList.contains(modelType))
        return WzMatch::ByModelType;
    return WzMatch::None;
}

int kivDeviceFamily::r7700FamilyOfName(const QString &deviceName)
{
    if (!wekCommon::checkIsRightDevice(wekCommon::getR7700(), deviceName))
        return Common;
    // The multi-scan list is consulted only after the R7700 list matched, so a name found only in
    // the multi-scan list gives Common.
    if (wekCommon::checkIsRightDevice(wekCommon::getLq4MulitiScan(), deviceName))
        return R7700MultiScan;
    return R7700;
}

int kivDeviceFamily::r7700FamilyOfUsbKey(const QString &key)
{
    if (!wekCommon::getR7700Usb().contains(key))
        return Common;
    if (wekCommon::getR7700UsbMultiScan().contains(key))
        return R7700MultiScan;
    return R7700;
}
