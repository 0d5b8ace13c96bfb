#include "stagedFile.h"

#include "common/kivLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace picconv {

namespace {
constexpr int kNameAttempts = 16;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Whether a process of this id runs (one of another user's counts too).
bool processRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

QString randomTag()
{
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag.append(QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]));
    return tag;
}
// A hidden name beside `target` that nothing uses yet.
QString freeNameBeside(const QString &target, const char *kind)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.')
                                  + randomTag() + QLatin1String(kind);
        struct stat st;
        if (::lstat(nativePath(candidate).constData(), &st) != 0 && errno == ENOENT)
            return candidate;
    }
    return QString();
}

// Gives an existing file of the target's name a second name (a hard link,
// else by moving it there), so it survives the target being replaced. Only
// files are kept aside: a folder of that name makes the commit fail.
bool keepAside(const QString &target, QString &aside)
{
    aside.clear();
    struct stat st;
    if (::lstat(nativePath(target).constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode))
        return true;
    const QString name = freeNameBeside(target, ".old");
    if (name.isEmpty())
        return false;
    if (::link(nativePath(target).constData(), nativePath(name).constData()) != 0
        && ::rename(nativePath(target).constData(), nativePath(name).constData()) != 0) {
        KIV_LOG_ERROR("cannot keep {} aside: {}", target, std::strerror(errno));
        return false;
    }
    aside = name;
    return true;
}

// Puts a file kept aside back under its name, replacing what took it.
void putBack(const QString &aside, const QString &target)
{
    if (::rename(nativePath(aside).constData(), nativePath(target).constData()) != 0) {
        KIV_LOG_ERROR("cannot put {} back: {}", target, std::strerror(errno));
        return;
    }
    // Both names of one file: rename leaves the second name in place.
    ::unlink(nativePath(aside).constData());
}
} // namespace

StagedFile::StagedFile(const QString &target, const QString &ending) : target(target), ending(ending) {}

StagedFile::~StagedFile()
{
    discard();
}

StagedFile::StagedFile(StagedFile &&other) noexcept
    : target(other.target), ending(other.ending), temp(other.temp), error(other.error),
      registered(std::move(other.registered))
{
    other.temp.clear();
}

QString StagedFile::temporaryPrefix(const QString &target)
{
    const QFileInfo info(target);
    return QLatin1Char('.') + info.fileName() + QLatin1Char('.');
}

QString StagedFile::ownerPattern()
{
    return QStringLiteral("([0-9]{1,10})-[a-z0-9]{8}");
}

int StagedFile::removeStaleTemporaries(const QString &target, const QString &ending)
{
    const QRegularExpression names(QLatin1Char('^') + QRegularExpression::escape(temporaryPrefix(target))
                                   + ownerPattern() + QRegularExpression::escape(ending) + QLatin1Char('$'));
    return removeStaleTemporariesIn(QFileInfo(target).absolutePath(), names);
}

int StagedFile::removeStaleTemporariesIn(const QString &folder, const QRegularExpression &names)
{
    int removed = 0;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        const QRegularExpressionMatch match = names.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid_t(pid) == ::getpid()
            || processRuns(pid_t(pid)))
            continue;
        // Only this user's own plain files: never a link, never another's.
        const QByteArray path = nativePath(folder + QLatin1Char('/') + name);
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(path.constData()) == 0) {
            KIV_LOG_WARN("stale temporary {} of an ended process {} removed", name, pid);
            ++removed;
        }
    }
    return removed;
}

bool StagedFile::create()
{
    // What a conversion of this target left when its process was killed.
    removeStaleTemporaries(target, ending);
    const QFileInfo info(target);
    const QString owner = QString::number(::getpid()) + QLatin1Char('-');
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = info.absolutePath() + QLatin1Char('/') + temporaryPrefix(target) + owner
                                  + randomTag() + ending;
        // Listed before it exists: a signal that ends the process between
        // the two would leave it otherwise. The name holds this process's
        // id, so nobody else's file goes by it.
        registered.set(candidate);
        // O_EXCL: never take over a file someone else made; 0666 lets the
        // umask give the result the permissions a new file would get.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            temp = candidate;
            return true;
        }
        const int openError = errno;
        registered.clear();
        if (openError != EEXIST) {
            error = openError;
            KIV_LOG_ERROR("cannot create {} : {}", candidate, std::strerror(error));
            return false;
        }
    }
    error = EEXIST;
    return false;
}

bool StagedFile::commit()
{
    if (temp.isEmpty())
        return false;
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        error = errno;
        KIV_LOG_ERROR("cannot replace {} : {}", target, std::strerror(error));
        discard();
        return false;
    }
    temp.clear();
    registered.clear();
    return true;
}

void StagedFile::discard()
{
    if (temp.isEmpty())
        return;
    ::unlink(QFile::encodeName(temp).constData());
    temp.clear();
    registered.clear();
}

bool commitAll(std::vector<StagedFile> &files)
{
    std::vector<QString> aside(files.size());
    size_t placed = 0;
    for (; placed < files.size(); ++placed) {
        if (!keepAside(files[placed].targetPath(), aside[placed]) || !files[placed].commit())
            break;
    }
    if (placed == files.size()) {
        for (const QString &name : aside) {
            if (!name.isEmpty())
                ::unlink(nativePath(name).constData());
        }
        return true;
    }
    // The failed one included: its older file may already have moved aside.
    for (size_t i = 0; i <= placed; ++i) {
        const QString &target = files[i].targetPath();
        if (!aside[i].isEmpty())
            putBack(aside[i], target);
        else if (i < placed)
            ::unlink(nativePath(target).constData());
    }
    return false;
}

} // namespace picconv
