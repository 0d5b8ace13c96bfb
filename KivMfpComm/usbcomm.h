#ifndef USBCOMM_H
#define USBCOMM_H

#include "kivmfpcomm_global.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;
class UsbBulkIo;
class UsbTestBus;
class UsbEventHandler;

// One libusb context and at most one open device: finds the device by vendor
// and product id, opens it and claims interface 0, and runs the bulk transfers
// with their time-outs, retries and exit flag. Also offers a hot-plug service
// (a libusb callback plus an event thread) that reports a matching device
// arriving or leaving through deviceHotplugSig.
class KIVMFPCOMM_EXPORT UsbComm : public QObject
{
    Q_OBJECT
public:
    explicit UsbComm(QObject *parent = nullptr);
    ~UsbComm() override;

    bool findDstDevice(const QString &vendorText, const QString &productText);
    bool getDevInfo(libusb_device *device);
    QString getVid() const { return vidText; }
    QString getPid() const { return pidText; }
    int getVidi() const { return vid; }
    int getPidi() const { return pid; }

    bool openUsbDevice(quint16 vendorId, quint16 productId, int unused = 0);
    void closeUsbDevice();
    bool claimUsbInterface(int interfaceNumber);
    void releaseUsbInterface();

    int sendUsbBulkData(quint8 endpoint, const char *data, int length);
    QByteArray getUsbBulkData(quint8 endpoint, int length);
    void setTimeOut(int retryPauseMs, int unused, int readLimit);
    bool setClientExit(bool exit);

    bool registerHotplugMonitorService(int deviceClass, int vendorId, int productId);
    void deregisterHotplugMonitorService();

    // Diagnostics: write the devices of the context and their layout to the log.
    void findUsbDevices();
    void printDevInfo(libusb_device *device);
    void sendBulkData(unsigned char unused, QByteArray &unusedData);

    // The id-matching rule: the vendor text, upper-cased, must contain the
    // vendor id (4 hex digits, upper-cased); the product text, unchanged, must
    // contain the product id as 4 lower-case hex digits.
    static bool idsMatch(const QString &wantedVendor, const QString &wantedProduct, quint16 vendorId,
                         quint16 productId);
    static QString idText(quint16 id);

    // Test seam: routes the bulk transfers through `io` as if a device were
    // open. Not used by the library itself.
    void setBulkIoForTesting(std::unique_ptr<UsbBulkIo> io);
    // Test seam: while `bus` is set (process-wide), finding and opening a
    // device go to it instead of libusb; null puts libusb back.
    static void setTestBusForTesting(std::shared_ptr<UsbTestBus> bus);

    static constexpr quint8 BulkOutEndpoint = 0x01;
    static constexpr quint8 BulkInEndpoint = 0x81;
    static constexpr unsigned TransferTimeoutMs = 2000;
    static constexpr int DefaultReadLimitMs = 45000;
    // Largest single read asked of libusb; replies come in transfers of 4 to 30 KiB.
    static constexpr int MaxReadBytes = 1 << 20;
    // Longest wait for the hot-plug event thread to end (it ends within one round).
    static constexpr int EventThreadJoinMs = 2000;

signals:
    void deviceHotplugSig(bool isAttached);

public:
    // libusb's hot-plug callback (on the event thread): emits deviceHotplugSig
    // on the UsbComm given as user data and stays registered.
    static int hotplugCallback(libusb_context *ctx, libusb_device *device, int event, void *userData);

private:
    // The ids of a matched device, kept for getVid() and the others.
    void takeIds(quint16 vendorId, quint16 productId);

    libusb_context *context = nullptr;
    int hotplugHandle = -1;
    UsbEventHandler *eventThread = nullptr;
    libusb_device_handle *deviceHandle = nullptr;
    QList<int> claimedInterfaces;
    QString wantedVid;
    QString wantedPid;
    QString vidText;
    QString pidText;
    int vid = 0;
    int pid = 0;
    int retrySleepMs = 20;
    QElapsedTimer readTimer;
    int readLimitMs = DefaultReadLimitMs;
    std::atomic<bool> clientExit{false};

    std::unique_ptr<UsbBulkIo> bulkIo;
    bool interfaceZeroClaimed = false;
    bool autoDetachOn = false;
    bool driverDetachedByHand = false;
    // Set when the event thread did not end in time: the context is then left
    // alive rather than ended under a running thread.
    bool contextInUse = false;
};

#endif // USBCOMM_H
