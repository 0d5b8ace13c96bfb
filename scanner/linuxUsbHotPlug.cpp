/*
 * Owns a libusb context made by the constructor. registerHotplugMonitorService installs a callback
 * for arrivals and removals and starts a UsbEventHandler thread on that context; the callback runs
 * on that thread and emits deviceHotplugSig. Deregistration removes the callback, then stops the
 * thread; the destructor does both and frees the context at once or, if the thread still runs,
 * when it finishes.
 */
#include "linuxUsbHotPlug.h"

#include "usbeventhandler.h"

#include <QDebug>

linuxUsbHotPlug::linuxUsbHotPlug(QObject *parent) : QObject(parent)
{
    const int rc = libusb_init(&context);
    if (rc != LIBUSB_SUCCESS) {
        qDebug() << "libusb_init error:" << rc << libusb_error_name(rc);
        // A null context makes every later registration return false.
        context = nullptr;
    }
}

linuxUsbHotPlug::~linuxUsbHotPlug()
{
    qDebug() << "del linuxUsbHotPlug";
    if (callbackHandle != -1 || (eventThread && eventThread->isRunning()))
        deregisterHotplugMonitorService();
    if (eventThread && eventThread->isRunning()) {
        // Never destroy a running thread, nor the context it still uses: both
        // go when the thread has ended.
        qDebug() << "usb event thread still running, released when it ends";
        // The thread is a child of this monitor; without detaching it, destroying the monitor
        // would delete it while it runs. The lambda copies the context pointer because the monitor
        // is gone when finished is emitted.
        eventThread->setParent(nullptr);
        libusb_context *ctx = context;
        connect(eventThread, &QThread::finished, eventThread, [ctx] { libusb_exit(ctx); }, Qt::DirectConnection);
        connect(eventThread, &QThread::finished, eventThread, &QObject::deleteLater);
        return;
    }
    if (context)
        libusb_exit(context);
}

bool linuxUsbHotPlug::registerHotplugMonitorService(int devClass, int vid, int pid)
{
    if (!context)
        return false;
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        qDebug() << "hotplug capabilites are not supported on this platform";
        return false;
    }
    // No enumeration flag: a device already attached is not reported.
    const int rc = libusb_hotplug_register_callback(
        context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, 0, vid, pid, devClass,
        &linuxUsbHotPlug::hotplugCallback, this, &callbackHandle);
    if (rc != LIBUSB_SUCCESS) {
        qDebug() << "libusb_hotplug_register_callback error:" << rc << libusb_error_name(rc);
        callbackHandle = -1;
        return false;
    }
    // Only the first registration creates the thread; later ones start the same object again.
    if (!eventThread)
        eventThread = new UsbEventHandler(context, this);
    eventThread->clearStop();
    eventThread->start(QThread::currentThread()->priority());
    return true;
}

void linuxUsbHotPlug::deregisterHotplugMonitorService()
{
    // The callback goes first, so nothing is reported once this returns.
    if (callbackHandle != -1) {
        libusb_hotplug_deregister_callback(context, callbackHandle);
        callbackHandle = -1;
    }
    if (eventThread && !eventThread->stopAndWait(kStopWaitMs) && eventThread->isRunning())
        qDebug() << "usb event thread did not end within" << kStopWaitMs << "ms";
}

int LIBUSB_CALL linuxUsbHotPlug::hotplugCallback(libusb_context *, libusb_device *, libusb_hotplug_event event,
                                                 void *userData)
{
    auto *monitor = static_cast<linuxUsbHotPlug *>(userData);
    // Runs on the event thread, so receivers living in other threads get the signal queued under
    // the default connection type; true means arrived, false means left.
    emit monitor->deviceHotplugSig(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;
}
