#ifndef DEVICEPORT_H
#define DEVICEPORT_H

#include <QString>

// The TCP port of the device's request service. Every client the program
// makes for a network device takes its port from here.
namespace kivDevicePort {

constexpr int kDevicePort = 16002;

// The port for a device at `address`: the loopback override when one is set
// and the address lies in 127.0.0.0/8, 16002 otherwise. An override is never
// applied to a real device.
int portFor(const QString &address);

// Sets the loopback override (tests in-process; the program's
// KIV_TEST_DEVICE_PORT switch); 0 removes it. Ports outside 1..65535 are
// refused with a logged error.
bool setLoopbackOverride(int port);

} // namespace kivDevicePort

#endif // DEVICEPORT_H
