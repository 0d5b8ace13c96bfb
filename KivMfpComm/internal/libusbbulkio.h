#ifndef LIBUSBBULKIO_H
#define LIBUSBBULKIO_H

#include "usbbulkio.h"

struct libusb_device_handle;

// Bulk transfers on an open libusb device handle (not owned).
class LibUsbBulkIo : public UsbBulkIo
{
public:
    explicit LibUsbBulkIo(libusb_device_handle *handle) : handle_(handle) {}

    int bulkTransfer(quint8 endpoint, unsigned char *data, int length, int *transferred,
                     unsigned int timeoutMs) override;

private:
    libusb_device_handle *handle_;
};

#endif // LIBUSBBULKIO_H
