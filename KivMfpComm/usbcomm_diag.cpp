// Diagnostics of the libusb link: device layout dump and a raw state probe.
#include "usbcomm.h"

#include "kivcommlog.h"
#include "kivmfpframe.h"
#include "usbbulkio.h"

#include <libusb.h>

namespace {
// Longer than TransferTimeoutMs, so the single probe read waits more than one bulk attempt.
constexpr unsigned ProbeReplyTimeoutMs = 5000;
// Size of the probe reply buffer; a longer reply is cut to this.
constexpr int ProbeReplyBytes = 1024;
} // namespace

// Logs each device of the context through printDevInfo. Without a context, or when the list fails,
// nothing else is logged.
void UsbComm::findUsbDevices()
{
    if (!context)
        return;
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0) {
        KIVCOMM_LOG_ERROR("usb device list failed: {} {}", int(count), libusb_error_name(int(count)));
        return;
    }
    for (ssize_t i = 0; i < count; ++i)
        printDevInfo(list[i]);
    libusb_free_device_list(list, 1);
}

// A device whose descriptor cannot be read is skipped silently. Otherwise it walks configurations,
// interfaces, alternate settings and endpoints, in that order.
void UsbComm::printDevInfo(libusb_device *device)
{
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(device, &desc) != LIBUSB_SUCCESS)
        return;
    KIVCOMM_LOG_INFO("usb bus {} address {} port {} speed {} class {} id {}&{}", libusb_get_bus_number(device),
                 libusb_get_device_address(device), libusb_get_port_number(device), libusb_get_device_speed(device),
                 desc.bDeviceClass, idText(desc.idVendor).toStdString(), idText(desc.idProduct).toStdString());
    for (int c = 0; c < desc.bNumConfigurations; ++c) {
        libusb_config_descriptor *config = nullptr;
        // Unreadable configurations are skipped; each one that is read is freed after its walk.
        if (libusb_get_config_descriptor(device, quint8(c), &config) != LIBUSB_SUCCESS || !config)
            continue;
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface &iface = config->interface[i];
            for (int a = 0; a < iface.num_altsetting; ++a) {
                const libusb_interface_descriptor &alt = iface.altsetting[a];
                KIVCOMM_LOG_INFO("  interface {} class {}", alt.bInterfaceNumber, alt.bInterfaceClass);
                for (int e = 0; e < alt.bNumEndpoints; ++e)
                    KIVCOMM_LOG_INFO("    endpoint {:#04x} transfer type {}", alt.endpoint[e].bEndpointAddress,
                                 alt.endpoint[e].bmAttributes & 0x03);
            }
        }
        libusb_free_config_descriptor(config);
    }
}

// Both arguments are ignored. It sends a fixed get-state request, does not check the results of
// the writes, and logs the raw reply in hex.
void UsbComm::sendBulkData(unsigned char, QByteArray &)
{
    if (!bulkIo)
        return;
    const QByteArray frame = KivMfpFrameWriter::encode(MsgGetState, KivMfpFrame::Plain, QByteArrayLiteral("{\"Keywords\":\"all\"}"));
    // Field by field, as the request exchange writes: magic, length, type, encoding, JSON length, JSON, trailer.
    const int jsonLength = frame.size() - KivMfpFrame::Overhead;
    const int fieldSizes[] = {2, 4, 2, 2, 2, jsonLength, 2};
    int offset = 0;
    for (const int size : fieldSizes) {
        sendUsbBulkData(BulkOutEndpoint, frame.constData() + offset, size);
        offset += size;
    }
    QByteArray reply(ProbeReplyBytes, '\0');
    int received = 0;
    // A single direct read, with no retry loop, read limit or exit flag as in getUsbBulkData.
    const int rc = bulkIo->bulkTransfer(BulkInEndpoint, reinterpret_cast<unsigned char *>(reply.data()),
                                        reply.size(), &received, ProbeReplyTimeoutMs);
    // qMax keeps truncate from getting a negative size if received is not set.
    reply.truncate(qMax(0, received));
    KIVCOMM_LOG_INFO("usb state probe: rc {} reply {}", rc, reply.toHex(' ').toStdString());
}
