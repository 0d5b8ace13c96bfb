#include "devicePort.h"

#include "common/kivLog.h"
#include "common/systemProbe.h"

#include <atomic>

namespace {
// Read by the status thread and the scan tasks while the UI thread may set it.
std::atomic<int> loopbackOverride{0};
constexpr int kHighestPort = 65535;
} // namespace

int kivDevicePort::portFor(const QString &address)
{
    const int override = loopbackOverride.load();
    if (override == 0)
        return kDevicePort;
    if (!kivprobe::isLoopbackIPv4(address)) {
        KIV_LOG_ERROR("device port override {} refused for {}: not in 127.0.0.0/8", override, address);
        return kDevicePort;
    }
    return override;
}

bool kivDevicePort::setLoopbackOverride(int port)
{
    if (port < 0 || port > kHighestPort) {
        KIV_LOG_ERROR("device port override {} refused: not a port", port);
        return false;
    }
    loopbackOverride.store(port);
    return true;
}
