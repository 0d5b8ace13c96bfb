#include "usbeventhandler.h"

#include "kivcommlog.h"

#include <libusb.h>

UsbEventHandler::UsbEventHandler(libusb_context *ctx, QObject *parent) : QThread(parent), context(ctx) {}

UsbEventHandler::~UsbEventHandler()
{
    // Destroying a running QThread aborts the process; the owner is expected
    // to have stopped it, this is the last line of defence.
    if (isRunning() && !stopAndWait(2000))
        KIVCOMM_LOG_ERROR("usb event thread still running at destruction");
}

void UsbEventHandler::clearStop()
{
    stopFlag = false;
}

void UsbEventHandler::requestStop()
{
    stopFlag = true;
#if defined(LIBUSB_API_VERSION) && LIBUSB_API_VERSION >= 0x01000105
    if (context)
        libusb_interrupt_event_handler(context);
#endif
}

bool UsbEventHandler::stopAndWait(int timeoutMs)
{
    requestStop();
    if (QThread::currentThread() == this)
        return false;
    return wait(unsigned(qMax(0, timeoutMs)));
}

void UsbEventHandler::run()
{
    while (!stopFlag && context) {
        timeval tv{0, EventRoundMs * 1000};
        const int rc = libusb_handle_events_timeout_completed(context, &tv, nullptr);
        if (rc != LIBUSB_SUCCESS && rc != LIBUSB_ERROR_INTERRUPTED) {
            KIVCOMM_LOG_ERROR("usb event handling failed: {} {}", rc, libusb_error_name(rc));
            // Keep the round length even when libusb fails at once.
            msleep(EventRoundMs);
        }
    }
}
