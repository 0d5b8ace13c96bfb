#include "stagedFile.h"

#include "common/kivLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace picconv {

namespace {
constexpr int kNameAttempts = 16;

QString randomTag()
{
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag.append(QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]));
    return tag;
}
} // namespace

StagedFile::StagedFile(const QString &target) : target(target) {}

StagedFile::~StagedFile()
{
    discard();
}

StagedFile::StagedFile(StagedFile &&other) noexcept : target(other.target), temp(other.temp)
{
    other.temp.clear();
}

bool StagedFile::create()
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = info.absolutePath() + QLatin1String("/.") + info.fileName()
                                  + QLatin1Char('.') + randomTag() + QLatin1String(".part");
        // O_EXCL: never take over a file someone else made; 0666 lets the
        // umask give the result the permissions a new file would get.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            temp = candidate;
            return true;
        }
        if (errno != EEXIST) {
            KIV_LOG_ERROR("cannot create {} : {}", candidate, std::strerror(errno));
            return false;
        }
    }
    return false;
}

bool StagedFile::commit()
{
    if (temp.isEmpty())
        return false;
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        KIV_LOG_ERROR("cannot replace {} : {}", target, std::strerror(errno));
        discard();
        return false;
    }
    temp.clear();
    return true;
}

void StagedFile::discard()
{
    if (temp.isEmpty())
        return;
    ::unlink(QFile::encodeName(temp).constData());
    temp.clear();
}

} // namespace picconv
