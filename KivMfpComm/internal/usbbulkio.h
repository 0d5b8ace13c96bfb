#ifndef USBBULKIO_H
#define USBBULKIO_H

#include "kivmfpcomm_global.h"

#include <QtGlobal>

#include <memory>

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

// Test seam: a stand-in for the USB bus with one device on it. While one is
// installed (UsbComm::setTestBusForTesting), UsbComm finds only this device
// and opens it by asking for its bulk transfers, so a test can run a libusb
// client against a device it plays itself.
class KIVMFPCOMM_EXPORT UsbTestBus
{
public:
    virtual ~UsbTestBus();

    // The ids of the device on the bus; false when none is attached.
    virtual bool attachedDevice(quint16 *vendorId, quint16 *productId) = 0;
    // Opens the device: its bulk transfers, or null when it cannot be opened.
    virtual std::unique_ptr<UsbBulkIo> open() = 0;
};

#endif // USBBULKIO_H
