/*
 * Forwards each bulk transfer to libusb on the stored device handle and returns libusb's status
 * code.
 */
#include "libusbbulkio.h"

#include <libusb.h>

int LibUsbBulkIo::bulkTransfer(quint8 endpoint, unsigned char *data, int length, int *transferred,
                               unsigned int timeoutMs)
{
    return libusb_bulk_transfer(handle_, endpoint, data, length, transferred, timeoutMs);
}
