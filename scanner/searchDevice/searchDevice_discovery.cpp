// searchDevice: the network discovery exchange of the start-up search.
#include "searchDevice.h"

#include "deviceDiscovery.h"

void searchDevice::getScannerData()
{
    discovery->getScannerData();
}
