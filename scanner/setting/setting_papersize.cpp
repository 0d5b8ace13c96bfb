// Which paper sizes an Hb7-family device takes, from the model and USB
// lists of the configuration; the same lists say which devices need manual
// duplex scanning.
#include "setting.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"

namespace {
enum SizeKind
{
    kNoExtendedSizes = -1,
    kExtendedSizes = 1,
    kExtendedDuplex = 2,
    kExtendedBase = 4,
    kManualDuplex = 21,
};

struct KindLists
{
    QString extended;
    QString duplex;
    QString base;
    QString manual;
};

// The kind from the four lists; `listed` says whether an identity is in a list.
template <typename Listed>
int sizeKindOf(const KindLists &lists, Listed listed)
{
    int kind = kNoExtendedSizes;
    if (listed(lists.extended)) {
        kind = kExtendedSizes;
        if (listed(lists.duplex))
            kind = kExtendedDuplex;
        if (listed(lists.base))
            kind = kExtendedBase;
    }
    const bool manual = listed(lists.manual);
    if (manual)
        kind = kManualDuplex;
    wekCommon::setIsManualScanDouble(manual);
    return kind;
}
} // namespace

int setting::checkIsOriSizeNew()
{
    int kind = kNoExtendedSizes;
    if (strConnectType == NET_CONNECT) {
        const QString name = wekCommon::getDeviceName();
        if (name.isEmpty())
            return kNoExtendedSizes;
        const KindLists lists{wekCommon::getOriSizeDevicesNew(), wekCommon::getOriSizeDevicesNewDuplex(),
                              wekCommon::getOriSizeDevicesNewBase(), wekCommon::getManualScanNet()};
        kind = sizeKindOf(lists, [&name](const QString &list) { return wekCommon::checkIsRightDevice(list, name); });
    } else {
        if (strUsbId.isEmpty())
            return kNoExtendedSizes;
        const QString usbId = strUsbId.toUpper();
        const KindLists lists{wekCommon::getOriSizeUsbsNew(), wekCommon::getOriSizeUsbsNewDuplex(),
                              wekCommon::getOriSizeUsbsNewBase(), wekCommon::getManualScanUsb()};
        kind = sizeKindOf(lists, [&usbId](const QString &list) { return list.contains(usbId); });
    }
    KIV_LOG_INFO("paper size kind is {}", kind);
    return kind;
}

bool setting::checkIsOriSizeNewDuplex()
{
    return true;
}
