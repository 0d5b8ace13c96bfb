/*
 * Stands in for libusb with a bus holding one device, where each open connects a new TCP socket to
 * the simulated device on loopback. Bulk OUT data is written straight to the socket. Bulk IN reads
 * pass the incoming stream through SimUsbTransfers, which cuts it into transfers. The bus and all
 * clients share one State, so setAttached and setBroken change flags that every client sees on its
 * next call.
 */
#include "simusbbus.h"

#include "simusbtransfers.h"
#include "usbcomm.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <libusb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Longest single wait on the socket, so that a pulled cable is noticed soon.
constexpr int kPollSliceMs = 50;

int connectLoopback(quint16 port)
{
    // SOCK_CLOEXEC keeps the socket from being inherited by child processes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The bulk transfers of one open client: OUT bytes go to the simulated
// device as they are, its replies come back cut into transfers. Usable from
// any thread (plain socket calls), one transfer at a time.
class SimUsbBulkIo : public UsbBulkIo
{
public:
    SimUsbBulkIo(int socketFd, std::shared_ptr<SimUsbBus::State> busState) : fd(socketFd), state(std::move(busState))
    {
    }
    ~SimUsbBulkIo() override { ::close(fd); }

    int bulkTransfer(quint8 endpoint, unsigned char *data, int length, int *transferred,
                     unsigned int timeoutMs) override
    {
        *transferred = 0;
        // Broken is checked before the direction, so transfers fail in both directions once the
        // bus is marked broken.
        if (state->broken)
            return LIBUSB_ERROR_NO_DEVICE;
        if (!(endpoint & LIBUSB_ENDPOINT_IN))
            return send(data, length, transferred);
        return receive(data, length, transferred, int(timeoutMs));
    }

private:
    int send(const unsigned char *data, int length, int *transferred)
    {
        int sent = 0;
        while (sent < length) {
            // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. A short
            // send loops until every byte is out.
            const ssize_t n = ::send(fd, data + sent, size_t(length - sent), MSG_NOSIGNAL);
            // An interrupted call is retried. A zero return or any other error ends the transfer
            // as an I/O error.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return LIBUSB_ERROR_IO;
            sent += int(n);
        }
        *transferred = sent;
        return LIBUSB_SUCCESS;
    }

    int receive(unsigned char *data, int length, int *transferred, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        // The loop waits only until one transfer is complete, not until length bytes arrive.
        while (!transfers.hasTransfer()) {
            if (state->broken)
                return LIBUSB_ERROR_NO_DEVICE;
            if (closed)
                return LIBUSB_ERROR_NO_DEVICE;
            // Each wait lasts at most kPollSliceMs, so the broken flag is seen quickly. For
            // example, a 120 ms timeout waits 50, 50 and then 20 ms.
            const int left = timeoutMs - int(waited.elapsed());
            if (left <= 0)
                return LIBUSB_ERROR_TIMEOUT;
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, qMin(left, kPollSliceMs));
            if (ready <= 0)
                continue;
            char buffer[16384];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // A clean close or a hard error marks the socket closed. Transfers already buffered
            // are still delivered; only an empty queue then reports no device.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                closed = true;
            else if (n > 0)
                transfers.feed(QByteArray(buffer, int(n)));
        }
        // A transfer longer than length is split, and the remainder stays queued for the next
        // read.
        const QByteArray transfer = transfers.take(length);
        memcpy(data, transfer.constData(), size_t(transfer.size()));
        *transferred = transfer.size();
        return LIBUSB_SUCCESS;
    }

    int fd;
    std::shared_ptr<SimUsbBus::State> state;
    SimUsbTransfers transfers;
    bool closed = false;
};

} // namespace

SimUsbBus::SimUsbBus(quint16 vendorId, quint16 productId, quint16 devicePort)
    : vendor(vendorId), product(productId), port(devicePort), state(std::make_shared<State>())
{
}

bool SimUsbBus::attachedDevice(quint16 *vendorId, quint16 *productId)
{
    if (!state->attached)
        return false;
    *vendorId = vendor;
    *productId = product;
    return true;
}

std::unique_ptr<UsbBulkIo> SimUsbBus::open()
{
    if (!state->attached)
        return nullptr;
    const int fd = connectLoopback(port);
    if (fd < 0)
        return nullptr;
    // Only opens that actually connected are counted.
    ++state->opens;
    return std::make_unique<SimUsbBulkIo>(fd, state);
}

void SimUsbBus::setAttached(bool attached)
{
    state->attached = attached;
}

void SimUsbBus::setBroken(bool broken)
{
    state->broken = broken;
}

int SimUsbBus::opens() const
{
    return state->opens;
}

void SimUsbBus::install(std::shared_ptr<SimUsbBus> bus)
{
    UsbComm::setTestBusForTesting(std::move(bus));
}
