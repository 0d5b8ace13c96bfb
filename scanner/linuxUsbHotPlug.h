#ifndef LINUXUSBHOTPLUG_H
#define LINUXUSBHOTPLUG_H

// Tells when a USB device with one vendor and product id arrives or leaves:
// libusb's hot-plug callback on a context of the monitor's own, run by the
// library's event thread, turned into deviceHotplugSig. It knows nothing of
// scanning; the receiver decides what an arrival or a removal means.
// Failures are Qt debug messages, not application log lines.

#include <QObject>
#include <libusb.h>

class UsbEventHandler;

class linuxUsbHotPlug : public QObject
{
    Q_OBJECT
public:
    explicit linuxUsbHotPlug(QObject *parent);
    ~linuxUsbHotPlug() override;

    // devClass, vid, pid: libusb match values (-1 matches anything). True
    // when the callback is registered and the event thread runs. Devices
    // already attached are not reported.
    bool registerHotplugMonitorService(int devClass, int vid, int pid);
    // Removes the callback, then stops the event thread (waiting a bounded
    // time). Harmless on a monitor that registered nothing.
    void deregisterHotplugMonitorService();

    // libusb's callback; userData is the monitor. Emits and returns 0, which
    // keeps the callback registered.
    static int LIBUSB_CALL hotplugCallback(libusb_context *ctx, libusb_device *device, libusb_hotplug_event event,
                                           void *userData);

    // How long deregistration waits for the event thread.
    static constexpr int kStopWaitMs = 2000;

signals:
    void deviceHotplugSig(bool isAttached);

private:
    libusb_context *context = nullptr;
    libusb_hotplug_callback_handle callbackHandle = -1;
    UsbEventHandler *eventThread = nullptr;
};

#endif // LINUXUSBHOTPLUG_H
