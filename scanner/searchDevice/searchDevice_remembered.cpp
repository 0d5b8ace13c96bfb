// searchDevice: the remembered network devices of the start-up search.
#include "searchDevice.h"

#include "rememberedDevices.h"

void searchDevice::checkLastDevices()
{
    rememberedDevices::checkAll(rememberedDevices::kStartupSearch, foundDevices, &netDevices, lastDevicesChecked);
}

void searchDevice::checkLastDeivecsIsNeedAdd(QString entry)
{
    rememberedDevices::checkEntry(entry, foundDevices, &netDevices);
}
