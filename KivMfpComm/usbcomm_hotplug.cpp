// Hot-plug service of the libusb link: callback registration and event thread.
#include "usbcomm.h"

#include "kivcommlog.h"
#include "usbeventhandler.h"

#include <libusb.h>

namespace {
int LIBUSB_CALL hotplugTrampoline(libusb_context *ctx, libusb_device *device, libusb_hotplug_event event,
                                  void *userData)
{
    return UsbComm::hotplugCallback(ctx, device, int(event), userData);
}
} // namespace

int UsbComm::hotplugCallback(libusb_context *, libusb_device *, int event, void *userData)
{
    if (auto *self = static_cast<UsbComm *>(userData))
        emit self->deviceHotplugSig(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;
}

bool UsbComm::registerHotplugMonitorService(int deviceClass, int vendorId, int productId)
{
    if (!context || !libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        KIVCOMM_LOG_DEBUG("hotplug capabilites are not supported on this platform");
        return false;
    }
    // A second registration replaces the first instead of leaving it behind.
    if (hotplugHandle != -1) {
        libusb_hotplug_deregister_callback(context, hotplugHandle);
        hotplugHandle = -1;
    }
    libusb_hotplug_callback_handle handle = -1;
    const int rc = libusb_hotplug_register_callback(
        context,
        libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        libusb_hotplug_flag(0), vendorId, productId, deviceClass, hotplugTrampoline, this, &handle);
    if (rc != LIBUSB_SUCCESS) {
        KIVCOMM_LOG_ERROR("hotplug registration failed: {} {}", rc, libusb_error_name(rc));
        return false;
    }
    hotplugHandle = handle;
    if (!eventThread)
        eventThread = new UsbEventHandler(context, this);
    if (!eventThread->isRunning()) {
        eventThread->clearStop();
        eventThread->start();
    }
    return true;
}

void UsbComm::deregisterHotplugMonitorService()
{
    if (hotplugHandle != -1 && context) {
        libusb_hotplug_deregister_callback(context, hotplugHandle);
        hotplugHandle = -1;
    }
    if (!eventThread)
        return;
    if (QThread::currentThread() == eventThread) {
        // Called from a hot-plug receiver on the event thread: it cannot wait
        // for itself, and ends after the current round.
        eventThread->requestStop();
        return;
    }
    if (!eventThread->stopAndWait(EventThreadJoinMs) && eventThread->isRunning()) {
        // Never end a context or delete a thread object that is still in use:
        // leave both behind and say so.
        KIVCOMM_LOG_ERROR("usb event thread did not end within {} ms", EventThreadJoinMs);
        contextInUse = true;
        eventThread->setParent(nullptr);
        eventThread = nullptr;
    }
}
