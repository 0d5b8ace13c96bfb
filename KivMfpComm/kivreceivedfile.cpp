#include "kivreceivedfile.h"

#include "kivfreename.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Longest file name most Linux file systems accept, in bytes.
constexpr int MaxNameBytes = 255;
constexpr int MaxCreateAttempts = 64;

QString errnoText(int code)
{
    return QString::fromLocal8Bit(strerror(code));
}
} // namespace

KivReceivedFile::KivReceivedFile(const QString &saveDir, QString *systemError)
    : saveDir_(saveDir), systemError_(systemError)
{
}

void KivReceivedFile::systemFailure(const QString &what, int code)
{
    const QString text = errnoText(code);
    error_ = QStringLiteral("%1: %2").arg(what, text);
    if (systemError_)
        *systemError_ = text;
}

KivReceivedFile::~KivReceivedFile()
{
    discard();
}

bool KivReceivedFile::open()
{
    if (saveDir_.isEmpty() || !QDir(saveDir_).exists()) {
        systemFailure(QStringLiteral("save folder \"%1\"").arg(saveDir_), ENOENT);
        return false;
    }
    discard();
    for (int attempt = 0; attempt < MaxCreateAttempts; ++attempt) {
        const QString name = QStringLiteral(".kivrecv-%1.part")
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QString path = KivFreeName::inFolder(saveDir_, name);
        // 0666 here lets the umask (and a default ACL) decide the mode, as for
        // any file a program creates.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            tmpPath_ = path;
            written_ = 0;
            // Emptied by resize, never by clear(), which would give the
            // memory back: the block is filled and written out again and
            // again, and growing it anew each time would copy every part
            // once more and touch fresh pages.
            block_.reserve(WriteBlockBytes);
            block_.resize(0);
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    const int code = errno;
    systemFailure(QStringLiteral("cannot create a file in %1").arg(saveDir_), code);
    return false;
}

bool KivReceivedFile::writeOut(const char *p, qint64 left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that took nothing without an error: the disk is full.
            const int code = n < 0 ? errno : ENOSPC;
            systemFailure(QStringLiteral("cannot write %1").arg(tmpPath_), code);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool KivReceivedFile::flushBlock()
{
    const bool ok = writeOut(block_.constData(), block_.size());
    block_.resize(0);
    return ok;
}

bool KivReceivedFile::write(const char *data, qint64 len)
{
    if (fd_ < 0 || len < 0)
        return false;
    // Large pieces go out as they are; small ones are gathered first.
    if (len >= WriteBlockBytes / 2) {
        if (!flushBlock() || !writeOut(data, len))
            return false;
        written_ += len;
        return true;
    }
    while (len > 0) {
        const qint64 room = WriteBlockBytes - block_.size();
        const qint64 n = qMin(room, len);
        block_.append(data, int(n));
        data += n;
        len -= n;
        written_ += n;
        if (block_.size() >= WriteBlockBytes && !flushBlock())
            return false;
    }
    return true;
}

QString KivReceivedFile::plainFileName(const QString &deviceFileName)
{
    const QString name = deviceFileName.mid(deviceFileName.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.toUtf8().size() > MaxNameBytes)
        return QString();
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    }
    return name;
}

bool KivReceivedFile::renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link fails as well
    // when the target exists.
    if (::link(src.constData(), dst.constData()) != 0)
        return false;
    ::unlink(src.constData());
    return true;
}

QString KivReceivedFile::commit(const QString &deviceFileName)
{
    if (fd_ < 0)
        return QString();
    const QString name = plainFileName(deviceFileName);
    if (name.isEmpty()) {
        error_ = QStringLiteral("unusable file name from the device: \"%1\"").arg(deviceFileName);
        discard();
        return QString();
    }
    if (!flushBlock()) {
        discard();
        return QString();
    }
    // Some file systems report a full disk only when the file is closed.
    const int closed = ::close(fd_);
    const int closeCode = errno;
    fd_ = -1;
    if (closed != 0 && closeCode != EINTR) {
        systemFailure(QStringLiteral("cannot write %1").arg(tmpPath_), closeCode);
        discard();
        return QString();
    }
    for (int n = 1; n <= KivFreeName::MaxSuffix; ++n) {
        const QString target = KivFreeName::inFolder(saveDir_, KivFreeName::withSuffix(name, n));
        if (renameNoReplace(tmpPath_, target)) {
            tmpPath_.clear();
            return target;
        }
        if (errno != EEXIST)
            break;
    }
    const int code = errno;
    systemFailure(QStringLiteral("cannot move the received file to %1").arg(KivFreeName::inFolder(saveDir_, name)), code);
    discard();
    return QString();
}

void KivReceivedFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tmpPath_.isEmpty()) {
        ::unlink(QFile::encodeName(tmpPath_).constData());
        tmpPath_.clear();
    }
    block_.clear();
    written_ = 0;
}
