#ifndef USBPROBE_H
#define USBPROBE_H

// The USB probe shared by the three searches: a short-lived device client of
// the communication library finds and opens the first configured device,
// reports its ids and is disconnected and destroyed again on every path.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// What the probe needs of a device client; the library's client by default.
class usbProbeClient
{
public:
    virtual ~usbProbeClient() = default;
    virtual bool ConnectDevice() = 0;
    virtual QString getWinUsbHandlePath() = 0;
    virtual void Disconect() = 0;
};

// Makes the client for a USB device name (a "vid&pids" match text or a
// printer-node path) with the owner's client options.
using usbProbeClientMaker =
    std::function<std::unique_ptr<usbProbeClient>(const QString &deviceName, const QStringList &options)>;

namespace usbProbe {

// Tests put a fake backend in place of the library's client; an empty maker
// restores the library's. Not for use while a probe runs.
void setClientMaker(usbProbeClientMaker maker);

// Log texts that differ between the owners.
struct ownerTexts
{
    const char *firstLine; // "find linux usb by libusb" / "start find linux usb by libusb"
    const char *emptyLine; // "vid pids is empty" / "vids pids is empty"
};
inline constexpr ownerTexts kStartupSearch{"find linux usb by libusb", "vid pids is empty"};
inline constexpr ownerTexts kDeviceList{"start find linux usb by libusb", "vid pids is empty"};
inline constexpr ownerTexts kPortChoose{"find linux usb by libusb", "vids pids is empty"};

// One libusb probe with the vendor-id text and the product-id list ("pid%"
// each). The device-info record of the device opened, or an empty text.
QString findLibusbDevice(const QString &vids, const QString &pids, const QStringList &options,
                         const ownerTexts &texts);

// The printer-class nodes /dev/usb/lp0, then /dev/usb/lp1: the record of the
// first that opens, or an empty text.
QString findPrinterNode(const QStringList &options);

// The client options every probe hands over: "yes" when logs go to the
// temporary folder, else "no".
QStringList clientOptions();

} // namespace usbProbe

#endif // USBPROBE_H
