// searchDevice: the USB probes of the start-up search.
#include "searchDevice.h"

#include "usbProbe.h"

// Uses strVids and strPids from the configuration and the clientOptions set in startSearchIn. Only
// a non-empty record is appended.
void searchDevice::findLinuxUsbByLibusb()
{
    const QString record = usbProbe::findLibusbDevice(strVids, strPids, clientOptions, usbProbe::kStartupSearch);
    if (!record.isEmpty())
        foundDevices.append(record);
}

// Appends the record of the first printer node that opens, if any.
void searchDevice::findLinuxUsb()
{
    const QString record = usbProbe::findPrinterNode(clientOptions);
    if (!record.isEmpty())
        foundDevices.append(record);
}
