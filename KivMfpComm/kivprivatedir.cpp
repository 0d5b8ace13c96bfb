/*
 * Makes sure a folder exists that only this process's user can write into. A missing folder is
 * made with mkdir mode 0700. An existing one is left as it is and judged by lstat, which refuses a
 * link, a non-directory, another user's entry, or group or other write bits. Every refusal goes
 * through refuse, which fills the optional reason and returns false.
 */
#include "kivprivatedir.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool refuse(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}
} // namespace

bool kivEnsurePrivateDir(const QString &path, QString *reason)
{
    if (path.isEmpty())
        return refuse(reason, QStringLiteral("no folder given"));
    const QByteArray native = QFile::encodeName(path);
    // mkdir never follows a link planted at the path, and an existing entry
    // (created by anyone) is judged by lstat below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(reason, QStringLiteral("cannot create: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));

    struct stat info;
    if (::lstat(native.constData(), &info) != 0)
        return refuse(reason, QStringLiteral("cannot inspect: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISLNK(info.st_mode))
        return refuse(reason, QStringLiteral("is a symbolic link"));
    if (!S_ISDIR(info.st_mode))
        return refuse(reason, QStringLiteral("is not a directory"));
    if (info.st_uid != ::geteuid())
        return refuse(reason, QStringLiteral("belongs to user %1").arg(info.st_uid));
    // Only the write bits count, so a folder that group or others may read or enter still passes.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return refuse(reason, QStringLiteral("group or others may write into it"));
    return true;
}
