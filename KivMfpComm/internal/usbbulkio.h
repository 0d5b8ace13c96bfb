#ifndef USBBULKIO_H
#define USBBULKIO_H

#include "kivmfpcomm_global.h"

#include <QtGlobal>

// The bulk transfers of one open USB device. `UsbComm` moves all its data
// through this interface: the library's own implementation talks to libusb,
// and the tests put a scripted one in its place to play back device replies.
class KIVMFPCOMM_EXPORT UsbBulkIo
{
public:
    virtual ~UsbBulkIo();

    // One synchronous bulk transfer, as libusb_bulk_transfer: returns 0 or a
    // libusb error code; `transferred` holds the bytes moved, also on error.
    virtual int bulkTransfer(quint8 endpoint, unsigned char *data, int length, int *transferred,
                             unsigned int timeoutMs) = 0;
};

#endif // USBBULKIO_H
