#ifndef SIMUSBBUS_H
#define SIMUSBBUS_H

#include "usbbulkio.h"

#include <QtGlobal>
#include <atomic>
#include <memory>

// A USB bus with one device, played by the simulated device on
// 127.0.0.1:port. Every open makes a TCP connection of its own, so the
// device sees one connection per libusb client. Installed in the library
// with UsbComm::setTestBusForTesting (see install()).
//
// What a test can do to the device while clients use it:
//   setAttached(false)  finding and opening fail (the device is not listed);
//   setBroken(true)     every transfer of every open client fails at once
//                       with "no device", as when the cable is pulled in
//                       the middle of an exchange.
class SimUsbBus : public UsbTestBus
{
public:
    SimUsbBus(quint16 vendorId, quint16 productId, quint16 devicePort);

    bool attachedDevice(quint16 *vendorId, quint16 *productId) override;
    std::unique_ptr<UsbBulkIo> open() override;

    void setAttached(bool attached);
    void setBroken(bool broken);
    int opens() const;

    // Puts a bus in the library's place of libusb; null takes it out again.
    static void install(std::shared_ptr<SimUsbBus> bus);

    struct State
    {
        std::atomic<bool> attached{true};
        std::atomic<bool> broken{false};
        std::atomic<int> opens{0};
    };

private:
    quint16 vendor;
    quint16 product;
    quint16 port;
    std::shared_ptr<State> state;
};

#endif // SIMUSBBUS_H
