// searchDevice: the USB probes of the start-up search.
#include "searchDevice.h"

#include "usbProbe.h"

namespace {
const usbProbe::ownerTexts kSearchTexts{"find linux usb by libusb", "vid pids is empty"};
} // namespace

void searchDevice::findLinuxUsbByLibusb()
{
    const QString record = usbProbe::findLibusbDevice(strVids, strPids, clientOptions, kSearchTexts);
    if (!record.isEmpty())
        foundDevices.append(record);
}

void searchDevice::findLinuxUsb()
{
    const QString record = usbProbe::findPrinterNode(clientOptions);
    if (!record.isEmpty())
        foundDevices.append(record);
}
