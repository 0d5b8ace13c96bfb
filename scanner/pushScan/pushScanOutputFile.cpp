#include "pushScanOutputFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

pushScanOutputFile::~pushScanOutputFile()
{
    if (fd >= 0)
        ::close(fd);
}

pushScanOutputFile::Created pushScanOutputFile::create(const QString &path)
{
    if (fd >= 0)
        return Created::Failed;
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL: a name in use, a link included, is never opened.
    const int opened = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (opened < 0) {
        const int why = errno;
        if (why == EEXIST)
            return Created::NameTaken;
        fail(why);
        return Created::Failed;
    }
    fd = opened;
    created = true;
    filePath = path;
    error.clear();
    return Created::Yes;
}

bool pushScanOutputFile::write(const char *data, qint64 n)
{
    if (fd < 0) {
        fail(EBADF);
        return false;
    }
    while (n > 0) {
        const ssize_t written = ::write(fd, data, size_t(n));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            fail(errno);
            return false;
        }
        if (written == 0) { // a file that takes nothing is as good as full
            fail(ENOSPC);
            return false;
        }
        data += written;
        n -= written;
    }
    return true;
}

bool pushScanOutputFile::close()
{
    if (fd < 0)
        return true;
    const int closing = fd;
    fd = -1;
    // A failed close has still released the descriptor; it is not retried.
    if (::close(closing) != 0 && errno != EINTR) {
        fail(errno);
        return false;
    }
    return true;
}

void pushScanOutputFile::remove()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (created)
        QFile::remove(filePath);
    created = false;
}

void pushScanOutputFile::fail(int errorNumber)
{
    error = qt_error_string(errorNumber);
}
