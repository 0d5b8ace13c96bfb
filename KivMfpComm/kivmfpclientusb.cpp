#include "kivmfpclientusb.h"

#include "kivcommlog.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int PollMs = 1000;
// A node that takes no bytes for this long is treated as stalled.
constexpr int WriteStallMs = 10000;
}

KivMfpClientUsb::KivMfpClientUsb(const QString &path) : devicePath(path) {}

KivMfpClientUsb::~KivMfpClientUsb()
{
    Disconect();
}

QString KivMfpClientUsb::getDevicePath()
{
    return devicePath;
}

bool KivMfpClientUsb::setClientExit(bool)
{
    return true;
}

bool KivMfpClientUsb::ConnectDevice()
{
    Disconect();
    // Close-on-exec keeps the device out of programs the application starts.
    const int fd = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        KIVCOMM_LOG_ERROR("open {} failed: {}", devicePath.toStdString(), strerror(errno));
        return false;
    }
    pollFd.fd = fd;
    pollFd.events = POLLIN | POLLRDNORM;
    pollFd.revents = 0;
    return true;
}

bool KivMfpClientUsb::Disconect()
{
    if (pollFd.fd < 0)
        return true;
    const int rc = ::close(pollFd.fd);
    pollFd.fd = -1;
    return rc == 0;
}

bool KivMfpClientUsb::pollReadable(int timeoutMs)
{
    if (pollFd.fd < 0)
        return false;
    // Polled through a local copy: GCC's sanitizer builds misjudge the
    // member's size and warn about poll() writing past it.
    pollfd watch{pollFd.fd, pollFd.events, 0};
    int rc;
    do {
        rc = ::poll(&watch, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    pollFd.revents = watch.revents;
    return rc > 0 && (watch.revents & POLLRDNORM);
}

bool KivMfpClientUsb::waitForReadyRead()
{
    return pollReadable(PollMs);
}

QByteArray KivMfpClientUsb::ReadData(qint64 length)
{
    if (length < 1 || !pollReadable(PollMs))
        return QByteArray();
    QByteArray buffer(int(qMin<qint64>(length, 1 << 20)), Qt::Uninitialized);
    ssize_t n;
    do {
        n = ::read(pollFd.fd, buffer.data(), size_t(buffer.size()));
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return QByteArray();
    buffer.truncate(int(n));
    return buffer;
}

qint64 KivMfpClientUsb::ReadAvailable(char *data, qint64 maxLength, int waitMs)
{
    // The node's own poll time bounds each wait, as for ReadData.
    if (maxLength < 1 || !pollReadable(qBound(0, waitMs, PollMs)))
        return 0;
    ssize_t n;
    do {
        n = ::read(pollFd.fd, data, size_t(maxLength));
    } while (n < 0 && errno == EINTR);
    return n > 0 ? qint64(n) : 0;
}

qint64 KivMfpClientUsb::WriteData(const char *data, qint64 length)
{
    if (pollFd.fd < 0 || !data || length <= 0)
        return -1;
    // The node may accept less than asked: keep writing until all is out, but
    // never block on a stalled device, and never report a partial frame as sent.
    qint64 done = 0;
    while (done < length) {
        pollfd out{pollFd.fd, POLLOUT, 0};
        int rc;
        do {
            rc = ::poll(&out, 1, WriteStallMs);
        } while (rc < 0 && errno == EINTR);
        if (rc <= 0 || !(out.revents & POLLOUT)) {
            KIVCOMM_LOG_ERROR("write to {} stalled after {} of {} bytes", devicePath.toStdString(), done, length);
            return -1;
        }
        const ssize_t n = ::write(pollFd.fd, data + done, size_t(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            KIVCOMM_LOG_ERROR("write to {} failed: {}", devicePath.toStdString(), strerror(errno));
            return -1;
        }
        done += n;
    }
    return done;
}

void KivMfpClientUsb::setTimeOut(int, int, int) {}
