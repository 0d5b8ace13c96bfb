// protocolClient: what the device-info text says, and the device family
// every client of the controller is built with.
#include "protocolclient.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "deviceFamily.h"
#include "devicePort.h"
#include "searchDevice/deviceInfoText.h"

#include <QStringList>

namespace {
// The id key searched in the R7700 USB id lists.
QString usbIdKey(const QString &vendor, const QString &product, bool withPrefixes)
{
    // With prefixes, "1a2b" and "3c4d" give "VID_1A2B&PID_3C4D". Without them, path ids "VID_1a2b"
    // and "PID_3c4d" give the same text, so both routes search the lists with one shape of key.
    const QString key = withPrefixes ? QStringLiteral("VID_%1&PID_%2").arg(vendor, product)
                                     : QStringLiteral("%1&%2").arg(vendor, product);
    return key.toUpper();
}
} // namespace

// Normalises the address, reads the sleep-check and safe-device settings, and takes field 0 of the
// ";"-separated info as the connection type before choosing the family.
void protocolClient::readDeviceInfo(bool constructing)
{
    // The library's client would read "127.000.000.010" as 127.0.0.8.
    strDevInfo = deviceInfoText::withDecimalAddress(strDevInfo);
    bCheckMachineState = wekCommon::getDeviceSleepState();
    KIV_LOG_INFO("CheckMachineState is {}", bCheckMachineState);
    iSafeDevice = wekCommon::checkIsSafeDevice(strDevInfo) ? 1 : 0;
    if (iSafeDevice == 1)
        KIV_LOG_INFO("is safe device");
    const QStringList fields = strDevInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    strConnectType = fields.value(0);
    KIV_LOG_INFO("connect type is {}", strConnectType);
    // Only the constructor knows "no device" as a kind of its own.
    if (constructing && strDevInfo.isEmpty())
        strConnectType = NOT_CONNECT;
    chooseDeviceType(constructing);
}

// This only ever sets Wz; with no match, deviceType keeps whatever value it already had.
void protocolClient::checkIsWzMode()
{
    switch (kivDeviceFamily::currentWzMatch()) {
    case kivDeviceFamily::WzMatch::NoDeviceName:
        KIV_LOG_INFO("devicename empty return");
        break;
    case kivDeviceFamily::WzMatch::ByName:
    case kivDeviceFamily::WzMatch::ByModelType:
        deviceType = kivDeviceFamily::Wz;
        break;
    case kivDeviceFamily::WzMatch::None:
        break;
    }
}

// deviceType is changed only when a family matches, never reset. Network info holds the name in
// field 1 and the address in field 2; USB info holds the address info in field 1 and the USB name
// in field 2.
void protocolClient::chooseDeviceType(bool knowsNoDeviceKind)
{
    checkIsWzMode();
    const QStringList fields = strDevInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const QString name = fields.value(1);
    const QString address = fields.value(2);

    if (strConnectType == NET_CONNECT) {
        deviceNameLocal = name;
        // The model is the second dot-separated part, for example "x.M1.y" gives "M1".
        const QStringList nameParts = deviceNameLocal.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (nameParts.size() >= 2)
            strModelName = nameParts.at(1);
        usbOrNetAddrInfo = address;
        devicePort = kivDevicePort::portFor(usbOrNetAddrInfo);
        KIV_LOG_INFO("deviceNameLocal is {} usbOrNetAddrInfo {}", deviceNameLocal, usbOrNetAddrInfo);
        const int r7700 = kivDeviceFamily::r7700FamilyOfName(deviceNameLocal);
        // An R7700 family match takes precedence over the Hb7 list.
        if (r7700 != kivDeviceFamily::Common)
            deviceType = r7700;
        else if (wekCommon::checkIsRightDevice(wekCommon::getHb7(), deviceNameLocal))
            deviceType = kivDeviceFamily::Hb7Net;
        return;
    }
    if (knowsNoDeviceKind && strConnectType == NOT_CONNECT) {
        KIV_LOG_INFO("not conncet");
        return;
    }

    usbName = address;
    usbOrNetAddrInfo = name;
    QString key;
    if (strConnectType == LINUX_USB_CONNECT_BY_LIBUSB) {
        // Vendor and product id joined by "&".
        const QStringList ids = usbName.split(QLatin1Char('&'), Qt::KeepEmptyParts);
        if (ids.size() < 2) {
            KIV_LOG_INFO("get device type fail");
            return;
        }
        key = usbIdKey(ids.at(0), ids.at(1), true);
    } else {
        // A device path whose second "#"-part holds "VID_xxxx&PID_yyyy".
        const QStringList pathParts = usbName.split(QLatin1Char('#'), Qt::KeepEmptyParts);
        const QStringList ids = pathParts.value(1).split(QLatin1Char('&'), Qt::KeepEmptyParts);
        // value(1) is empty when the path has no "#", so both counts are checked before at() is
        // used.
        if (pathParts.size() < 2 || ids.size() < 2) {
            KIV_LOG_INFO("get device type fail");
            return;
        }
        key = usbIdKey(ids.at(0), ids.at(1), false);
    }
    const int r7700 = kivDeviceFamily::r7700FamilyOfUsbKey(key);
    if (r7700 != kivDeviceFamily::Common)
        deviceType = r7700;
}
