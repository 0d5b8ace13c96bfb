// libusb link: context, device lookup by ids, open and claim, bulk transfers.
#include "usbcomm.h"

#include "kivcommlog.h"
#include "kivutil.h"
#include "libusbbulkio.h"
#include "usbbulkio.h"
#include "usbeventhandler.h"

#include <libusb.h>

#include <mutex>

namespace {
// Transfer failures logged one by one before the log is thinned out: an
// unplugged device fails every 20 ms for the whole read limit.
constexpr int FailuresLoggedInFull = 3;
// After the first three failures, only every fiftieth is logged. For example, failures 1, 2, 3, 50
// and 100 are written and the rest are dropped.
constexpr int FailureLogEvery = 50;

std::mutex testBusMutex;
// The process-wide test bus, guarded by testBusMutex. While it is non-null, findDstDevice and
// openUsbDevice use it instead of libusb.
std::shared_ptr<UsbTestBus> testBusInstalled;

// Returns a copy of the shared pointer taken under the lock, so the caller keeps the bus alive
// even if another thread replaces it meanwhile.
std::shared_ptr<UsbTestBus> testBus()
{
    std::lock_guard<std::mutex> lock(testBusMutex);
    return testBusInstalled;
}
} // namespace

void UsbComm::setTestBusForTesting(std::shared_ptr<UsbTestBus> bus)
{
    std::lock_guard<std::mutex> lock(testBusMutex);
    testBusInstalled = std::move(bus);
}

// If libusb_init fails, the context stays null, and the lookup and open paths check for that and
// fail.
UsbComm::UsbComm(QObject *parent) : QObject(parent)
{
    const int rc = libusb_init(&context);
    if (rc != LIBUSB_SUCCESS) {
        KIVCOMM_LOG_ERROR("libusb init failed: {} {}", rc, libusb_error_name(rc));
        context = nullptr;
    }
}

// Tears down in dependency order: the hot-plug callback and event thread first, so no callback
// runs during teardown, then the listed interfaces, then the device handle, and the context last.
UsbComm::~UsbComm()
{
    deregisterHotplugMonitorService();
    releaseUsbInterface();
    closeUsbDevice();
    // The context is ended only when the event thread was not left running; contextInUse marks a
    // thread that may still use it.
    if (context && !contextInUse)
        libusb_exit(context);
    context = nullptr;
}

QString UsbComm::idText(quint16 id)
{
    // Gives four zero-padded lower-case hex digits. For example, 0x04B8 becomes "04b8" and 0x1a
    // becomes "001a".
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toLower();
}

bool UsbComm::idsMatch(const QString &wantedVendor, const QString &wantedProduct, quint16 vendorId,
                       quint16 productId)
{
    // Upper-casing both sides makes the vendor check ignore case, so "VID_04b8" matches 0x04B8.
    // The product check below compares case-sensitively against lower-case digits.
    if (!wantedVendor.toUpper().contains(idText(vendorId).toUpper()))
        return false;
    return wantedProduct.contains(idText(productId));
}

bool UsbComm::findDstDevice(const QString &vendorText, const QString &productText)
{
    // Stored first because getDevInfo reads them for each device in the list.
    wantedVid = vendorText;
    wantedPid = productText;
    // With a test bus installed, only its one attached device is checked and libusb is not
    // touched.
    if (const auto bus = testBus()) {
        quint16 vendorId = 0, productId = 0;
        if (bus->attachedDevice(&vendorId, &productId) && idsMatch(wantedVid, wantedPid, vendorId, productId)) {
            takeIds(vendorId, productId);
            return true;
        }
        KIVCOMM_LOG_ERROR("no usb device matches {}&{}", vendorText.toStdString(), productText.toStdString());
        return false;
    }
    if (!context) {
        KIVCOMM_LOG_ERROR("no libusb context: cannot look for {}&{}", vendorText.toStdString(), productText.toStdString());
        return false;
    }
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    // A negative count is a libusb error code, not a size.
    if (count < 0) {
        KIVCOMM_LOG_ERROR("usb device list failed: {} {}", int(count), libusb_error_name(int(count)));
        return false;
    }
    bool found = false;
    // Stops at the first match; getDevInfo records that device's ids through takeIds.
    for (ssize_t i = 0; i < count && !found; ++i)
        found = getDevInfo(list[i]);
    // The argument 1 unreferences each device as the list is freed. Only the copied ids survive,
    // and no device pointer is kept.
    libusb_free_device_list(list, 1);
    if (!found)
        KIVCOMM_LOG_ERROR("no usb device matches {}&{}", vendorText.toStdString(), productText.toStdString());
    return found;
}

// Matches against wantedVid and wantedPid, so findDstDevice must set them first. A descriptor read
// failure counts as no match.
bool UsbComm::getDevInfo(libusb_device *device)
{
    libusb_device_descriptor desc{};
    const int rc = libusb_get_device_descriptor(device, &desc);
    if (rc != LIBUSB_SUCCESS) {
        KIVCOMM_LOG_ERROR("usb device descriptor failed: {} {}", rc, libusb_error_name(rc));
        return false;
    }
    if (!idsMatch(wantedVid, wantedPid, desc.idVendor, desc.idProduct))
        return false;
    takeIds(desc.idVendor, desc.idProduct);
    return true;
}

void UsbComm::takeIds(quint16 vendorId, quint16 productId)
{
    // Keeps both the text and numeric forms. For example, vendor 0x04b8 stores vidText "04b8" and
    // vid 1208.
    pidText = idText(productId);
    vidText = idText(vendorId);
    vid = vendorId;
    pid = productId;
    KIVCOMM_LOG_INFO("usb device matched: {}&{}", vidText.toStdString(), pidText.toStdString());
}

// Any open device is closed first, so at most one handle and one bulkIo exist at a time. The third
// argument is ignored. On the test path, the bus's open result becomes bulkIo with no handle or
// claim.
bool UsbComm::openUsbDevice(quint16 vendorId, quint16 productId, int)
{
    if (const auto bus = testBus()) {
        closeUsbDevice();
        bulkIo = bus->open();
        if (!bulkIo)
            KIVCOMM_LOG_ERROR("cannot open usb device {}&{}", idText(vendorId).toStdString(), idText(productId).toStdString());
        return bulkIo != nullptr;
    }
    if (!context)
        return false;
    if (deviceHandle)
        closeUsbDevice();
    deviceHandle = libusb_open_device_with_vid_pid(context, vendorId, productId);
    if (!deviceHandle) {
        KIVCOMM_LOG_ERROR("cannot open usb device {}&{}", idText(vendorId).toStdString(), idText(productId).toStdString());
        return false;
    }
    // With auto-detach libusb gives interface 0 back to the kernel's printer
    // driver when we release it, so printing keeps working after a scan.
    autoDetachOn = libusb_set_auto_detach_kernel_driver(deviceHandle, 1) == LIBUSB_SUCCESS;
    // Without auto-detach, an active kernel driver on interface 0 is detached by hand, and
    // driverDetachedByHand records this so closeUsbDevice re-attaches it.
    if (!autoDetachOn && libusb_kernel_driver_active(deviceHandle, 0) == 1)
        driverDetachedByHand = libusb_detach_kernel_driver(deviceHandle, 0) == LIBUSB_SUCCESS;
    // A failed claim is logged but does not fail the open: bulkIo is still created and true is
    // returned. interfaceZeroClaimed keeps close from releasing an unclaimed interface.
    const int rc = libusb_claim_interface(deviceHandle, 0);
    if (rc != LIBUSB_SUCCESS)
        KIVCOMM_LOG_ERROR("claim usb interface 0 failed: {} {}", rc, libusb_error_name(rc));
    interfaceZeroClaimed = rc == LIBUSB_SUCCESS;
    bulkIo = std::make_unique<LibUsbBulkIo>(deviceHandle);
    KIVCOMM_LOG_INFO("usb device {}&{} open", idText(vendorId).toStdString(), idText(productId).toStdString());
    return true;
}

void UsbComm::closeUsbDevice()
{
    // bulkIo is dropped before the handle it wraps is closed. The release comes before the close,
    // and a hand-detached driver is re-attached only after the release.
    bulkIo.reset();
    if (!deviceHandle)
        return;
    if (interfaceZeroClaimed)
        libusb_release_interface(deviceHandle, 0); // re-attaches the kernel driver under auto-detach
    if (driverDetachedByHand)
        libusb_attach_kernel_driver(deviceHandle, 0);
    libusb_close(deviceHandle);
    deviceHandle = nullptr;
    // All flags are reset so a later open starts with no stale state from this device.
    interfaceZeroClaimed = false;
    driverDetachedByHand = false;
    autoDetachOn = false;
}

// Interfaces claimed here are tracked in claimedInterfaces, separately from openUsbDevice's
// interface-0 flag. A repeated claim is listed once, so releaseUsbInterface releases it once.
bool UsbComm::claimUsbInterface(int n)
{
    if (!deviceHandle)
        return false;
    if (!autoDetachOn && libusb_kernel_driver_active(deviceHandle, n) == 1) {
        const int rc = libusb_detach_kernel_driver(deviceHandle, n);
        if (rc != LIBUSB_SUCCESS) {
            KIVCOMM_LOG_ERROR("detach kernel driver of interface {} failed: {} {}", n, rc, libusb_error_name(rc));
            return false;
        }
    }
    const int rc = libusb_claim_interface(deviceHandle, n);
    if (rc != LIBUSB_SUCCESS) {
        KIVCOMM_LOG_ERROR("claim usb interface {} failed: {} {}", n, rc, libusb_error_name(rc));
        return false;
    }
    if (!claimedInterfaces.contains(n))
        claimedInterfaces.append(n);
    return true;
}

void UsbComm::releaseUsbInterface()
{
    if (deviceHandle) {
        // Releases only the listed interfaces; the interface 0 claimed at open stays until
        // closeUsbDevice. The list is cleared even when no handle is open.
        for (const int n : qAsConst(claimedInterfaces))
            libusb_release_interface(deviceHandle, n);
    }
    claimedInterfaces.clear();
}

void UsbComm::setBulkIoForTesting(std::unique_ptr<UsbBulkIo> io)
{
    bulkIo = std::move(io);
}

int UsbComm::sendUsbBulkData(quint8 endpoint, const char *data, int length)
{
    // Returns the bytes sent. It returns 0 for no device, null or empty input, or any libusb
    // error, even if part of the buffer went out before the error.
    if (!bulkIo || !data || length <= 0)
        return 0;
    int sent = 0;
    // libusb takes a non-const buffer for both directions; an OUT transfer only reads it.
    const int rc = bulkIo->bulkTransfer(endpoint, reinterpret_cast<unsigned char *>(const_cast<char *>(data)), length,
                                        &sent, TransferTimeoutMs);
    if (rc != LIBUSB_SUCCESS) {
        KIVCOMM_LOG_ERROR("usb bulk write of {} bytes failed: {} {} ({} sent)", length, rc, libusb_error_name(rc), sent);
        return 0;
    }
    return sent;
}

// The endpoint argument is ignored and every read uses BulkInEndpoint. The timer starts before the
// checks, so the read limit covers the whole call.
QByteArray UsbComm::getUsbBulkData(quint8, int length)
{
    readTimer.start();
    if (!bulkIo || length <= 0)
        return QByteArray();
    // Caps each request at 1 MiB. For example, a length of 5,000,000 reads at most 1,048,576
    // bytes.
    length = qMin(length, MaxReadBytes);
    QByteArray buffer(length, '\0');
    int failures = 0;
    // Loops until data arrives, the exit flag is set, the read limit passes or bulkIo is gone.
    // Each attempt can itself wait up to TransferTimeoutMs.
    for (;;) {
        int received = 0;
        const int rc = bulkIo->bulkTransfer(BulkInEndpoint, reinterpret_cast<unsigned char *>(buffer.data()), length,
                                            &received, TransferTimeoutMs);
        if (rc != LIBUSB_SUCCESS) {
            ++failures;
            if (failures <= FailuresLoggedInFull || failures % FailureLogEvery == 0)
                KIVCOMM_LOG_ERROR("usb bulk read failed: {} {}, failures {}, received {}", rc, libusb_error_name(rc),
                              failures, received);
        }
        // Data is returned even when rc reports an error, such as a time-out after a partial
        // transfer.
        if (received > 0) {
            buffer.truncate(qMin(received, length));
            return buffer;
        }
        // The pause applies only from the third failed attempt on. Time-outs count as failures
        // too.
        if (failures > 2)
            KivUtil::SleepMs(retrySleepMs);
        if (clientExit) {
            KIVCOMM_LOG_INFO("usb read ended by the exit flag");
            return QByteArray();
        }
        // The limit is checked only between attempts, so a call can run past it by one transfer
        // time-out plus one pause. For example, a 45000 ms limit can stretch to about 47 s.
        if (readTimer.elapsed() > readLimitMs) {
            KIVCOMM_LOG_ERROR("usb read gave nothing within {} ms", readLimitMs);
            return QByteArray();
        }
        if (!bulkIo)
            return QByteArray();
    }
}

void UsbComm::setTimeOut(int retryPauseMs, int, int readLimit)
{
    // Negative pauses become 0. A non-positive read limit keeps the current one, and the middle
    // argument is ignored.
    retrySleepMs = qMax(0, retryPauseMs);
    if (readLimit > 0)
        readLimitMs = readLimit;
}

bool UsbComm::setClientExit(bool exit)
{
    // clientExit is atomic, so another thread can set it and end a running getUsbBulkData at its
    // next check. This always returns true.
    clientExit = exit;
    return true;
}
