// searchDevice: the lookups of devices of another operating system's USB
// driver. That driver and its registry do not exist on this system, so the
// lookups find nothing, and the registry repair opens and writes nothing (on
// this system "native settings" would be ini files named after registry
// paths).
#include "searchDevice.h"

#include "common/kivLog.h"

void searchDevice::findWinUsb() {}

void searchDevice::findWinUsbComn()
{
    KIV_LOG_INFO("start find winusb");
    KIV_LOG_INFO("not find win usb device");
}

void searchDevice::findWinUsbHandleDeviceByGuid()
{
    KIV_LOG_INFO("find winusbhandle by guid");
    KIV_LOG_INFO("not find win usb device");
    KIV_LOG_INFO("end find winusbhandle");
}

bool searchDevice::regWinUsb(QStringList paths)
{
    for (const QString &path : paths)
        KIV_LOG_INFO("usb registry {} not available here", path);
    return true;
}
