/*
 * Opens a raw pseudo-terminal pair, connects a non-blocking loopback socket and runs a copy thread
 * between them until stop joins it. The thread polls both ends and moves data through two pending
 * buffers, one per direction, so bytes a side cannot take yet wait for the next round.
 */
#include "ptybridge.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Poll timeout, so stop_ and the run-time limit are checked at least this often.
constexpr int PollMs = 50;
constexpr int ChunkBytes = 16384;

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Moves what `from` has into `pending`, then as much of `pending` as `to`
// takes. False when `from` was closed or either side failed.
bool pump(int from, short fromEvents, int to, QByteArray &pending)
{
    // A hangup or error also leads to a read, which then reports the close (0) or the error.
    if (fromEvents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[ChunkBytes];
        const ssize_t n = ::read(from, buf, sizeof buf);
        // End of file: the other side closed, which ends the bridge.
        if (n == 0)
            return false;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            pending.append(buf, int(n));
    }
    // Writing is tried whenever data waits, not only on POLLOUT; with a non-blocking target,
    // EAGAIN just leaves the data pending.
    if (!pending.isEmpty()) {
        const ssize_t n = ::write(to, pending.constData(), size_t(pending.size()));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            pending.remove(0, int(n));
    }
    return true;
}
} // namespace

// The thread is joined before the descriptors close, so it never uses a closed one.
PtyBridge::~PtyBridge()
{
    stop();
    closeFd(socket_);
    closeFd(slaveKeep_);
    closeFd(master_);
}

bool PtyBridge::open()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return false;
    const char *name = ::ptsname(master_);
    if (!name)
        return false;
    slavePath_ = QString::fromLocal8Bit(name);
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeep_ < 0)
        return false;
    // Raw mode: no echo, no line editing, no byte translation.
    termios tio{};
    if (::tcgetattr(slaveKeep_, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    if (::tcsetattr(slaveKeep_, TCSANOW, &tio) != 0)
        return false;
    // A non-blocking master keeps a read or write in pump from stalling the thread.
    return ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) == 0;
}

bool PtyBridge::start(quint16 port)
{
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return false;
    ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
    stop_ = false;
    running_ = true;
    // running_ is set before the thread starts, so running() is true as soon as start returns.
    thread_ = std::thread([this] { run(); });
    return true;
}

void PtyBridge::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void PtyBridge::run()
{
    QByteArray toDevice;
    QByteArray toClient;
    QElapsedTimer timer;
    timer.start();
    while (!stop_ && timer.elapsed() < MaxRunMs) {
        // POLLOUT is asked for only while data waits for that side; otherwise a writable
        // descriptor would wake poll at once on every round.
        pollfd fds[2] = {{master_, short(POLLIN | (toClient.isEmpty() ? 0 : POLLOUT)), 0},
                         {socket_, short(POLLIN | (toDevice.isEmpty() ? 0 : POLLOUT)), 0}};
        const int rc = ::poll(fds, 2, PollMs);
        if (rc < 0 && errno != EINTR)
            break;
        if (rc <= 0)
            continue;
        if (!pump(master_, fds[0].revents, socket_, toDevice))
            break;
        if (!pump(socket_, fds[1].revents, master_, toClient))
            break;
    }
    running_ = false;
}
