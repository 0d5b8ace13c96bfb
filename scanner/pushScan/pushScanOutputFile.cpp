#include "pushScanOutputFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const QString pushScanOutputFile::kTemporaryPrefix = QStringLiteral(".kivpush-");

namespace {

// Temporary names in use by another push or left by an earlier run are
// passed over; this many tries, then the folder counts as unusable.
constexpr int kTemporaryAttempts = 100;
// Written bytes are handed to the disk in steps of this size as they come,
// so that making the file durable at its end (on the host's thread) waits
// for little more than the last step, even on a slow disk.
constexpr qint64 kWritebackStepBytes = 4 * 1024 * 1024;

QString temporaryName()
{
    static std::atomic<quint64> next{0};
    return pushScanOutputFile::kTemporaryPrefix + QString::number(qint64(::getpid())) + QLatin1Char('-')
           + QString::number(next++) + QStringLiteral(".part");
}

// The process that named a temporary file, as temporaryName() names them;
// 0 when `name` is not such a name.
pid_t temporaryOwner(const QString &name)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pushScanOutputFile::kTemporaryPrefix)
        + QStringLiteral("([1-9][0-9]{0,9})-(0|[1-9][0-9]{0,19})\\.part")));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return 0;
    const qint64 pid = match.captured(1).toLongLong();
    return pid <= INT_MAX ? pid_t(pid) : 0;
}

bool processRuns(pid_t pid)
{
    // A process of another user answers EPERM: it runs.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes the entry `name` of the folder `dir` if it is a regular file of
// this user whose process has ended and that nobody holds locked.
bool removeOrphan(int dir, const char *name, pid_t owner)
{
    struct stat entry
    {
    };
    if (::fstatat(dir, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)
        || entry.st_uid != ::geteuid() || owner == ::getpid() || processRuns(owner))
        return false;
    // Opened without following a link or waiting on a device, and kept
    // locked while it goes: a live writer holds its own lock.
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened
    {
    };
    bool gone = false;
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == entry.st_dev && opened.st_ino == entry.st_ino;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR);
    if (same && free) {
        struct stat now
        {
        };
        // Still the file looked at: a name replaced meanwhile is left.
        gone = ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev
               && now.st_ino == opened.st_ino && ::unlinkat(dir, name, 0) == 0;
    }
    ::close(fd);
    return gone;
}

bool exists(const QByteArray &path)
{
    struct stat info
    {
    };
    return ::lstat(path.constData(), &info) == 0 || errno != ENOENT;
}

// Gives `from` the name `to` unless `to` exists; 0 or the system's error.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system without that rename: a new link fails on a name in use.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    // Nor links (FAT): look first. Only another program writing the same
    // name in that instant could come between.
    if (exists(to))
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

int pushScanOutputFile::removeOrphans(const QString &folder)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0; // not made yet, or not readable: nothing of ours there
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const pid_t owner = temporaryOwner(QFile::decodeName(entry->d_name));
        if (owner > 0 && removeOrphan(dirFd, entry->d_name, owner))
            ++removed;
    }
    ::closedir(dir); // closes dirFd too
    return removed;
}

pushScanOutputFile::~pushScanOutputFile()
{
    remove();
}

bool pushScanOutputFile::createTemporary(const QString &folder)
{
    if (fd >= 0 || temporary) {
        fail(EBUSY);
        return false;
    }
    const QDir dir(folder);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const QString path = dir.filePath(temporaryName());
        // O_EXCL: a name in use, a link included, is never opened.
        const int opened =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (opened >= 0) {
            // Tells removeOrphans of another host that this one still
            // writes it, whatever the process id in its name means there
            // (another process id space); where locks are not kept, the
            // process id alone tells.
            ::flock(opened, LOCK_EX | LOCK_NB);
            fd = opened;
            size = 0;
            handedToDisk = 0;
            temporary = true;
            filePath = path;
            registered.set(path);
            error.clear();
            return true;
        }
        if (errno != EEXIST) {
            fail(errno);
            return false;
        }
    }
    fail(EEXIST);
    return false;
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
        size += written;
    }
    if (size - handedToDisk >= kWritebackStepBytes) {
        // Starts the writing out and does not wait for it.
        ::sync_file_range(fd, handedToDisk, size - handedToDisk, SYNC_FILE_RANGE_WRITE);
        handedToDisk = size;
    }
    return true;
}

bool pushScanOutputFile::close()
{
    if (fd < 0)
        return true;
    const int closing = fd;
    fd = -1;
    // On the disk before it takes its name: after a power cut the name
    // stands for the whole file or not at all.
    if (::fdatasync(closing) != 0 && errno != EINVAL) {
        fail(errno);
        ::close(closing);
        return false;
    }
    // A failed close has still released the descriptor; it is not retried.
    if (::close(closing) != 0 && errno != EINTR) {
        fail(errno);
        return false;
    }
    return true;
}

pushScanOutputFile::Named pushScanOutputFile::publish(const QString &path)
{
    if (fd >= 0 || !temporary) {
        fail(EBADF);
        return Named::Failed;
    }
    const int why = renameWithoutReplacing(QFile::encodeName(filePath), QFile::encodeName(path));
    if (why == EEXIST)
        return Named::NameTaken;
    if (why != 0) {
        fail(why);
        return Named::Failed;
    }
    temporary = false;
    registered.clear();
    filePath = path;
    error.clear();
    return Named::Yes;
}

void pushScanOutputFile::remove()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (temporary)
        ::unlink(QFile::encodeName(filePath).constData());
    temporary = false;
    registered.clear();
}

void pushScanOutputFile::fail(int errorNumber)
{
    error = qt_error_string(errorNumber);
}
