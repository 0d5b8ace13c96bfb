#include "kivreceivedfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>

namespace {
// Longest file name most Linux file systems accept, in bytes.
constexpr int MaxNameBytes = 255;
} // namespace

KivReceivedFile::KivReceivedFile(const QString &saveDir) : saveDir_(saveDir) {}

KivReceivedFile::~KivReceivedFile()
{
    discard();
}

bool KivReceivedFile::open()
{
    if (saveDir_.isEmpty() || !QDir(saveDir_).exists()) {
        error_ = QStringLiteral("save folder \"%1\" does not exist").arg(saveDir_);
        return false;
    }
    tmp_ = std::make_unique<QTemporaryFile>(QDir(saveDir_).filePath(QStringLiteral(".kivrecv-XXXXXX.part")));
    if (!tmp_->open()) {
        error_ = tmp_->errorString();
        tmp_.reset();
        return false;
    }
    written_ = 0;
    return true;
}

bool KivReceivedFile::write(const char *data, qint64 len)
{
    if (!tmp_)
        return false;
    if (tmp_->write(data, len) != len) {
        error_ = tmp_->errorString();
        return false;
    }
    written_ += len;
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

QString KivReceivedFile::commit(const QString &deviceFileName)
{
    if (!tmp_)
        return QString();
    const QString name = plainFileName(deviceFileName);
    if (name.isEmpty()) {
        error_ = QStringLiteral("unusable file name from the device: \"%1\"").arg(deviceFileName);
        discard();
        return QString();
    }
    if (!tmp_->flush()) {
        error_ = tmp_->errorString();
        discard();
        return QString();
    }
    const QString target = QDir(saveDir_).filePath(name);
    const QString tmpPath = tmp_->fileName();
    tmp_->close();
    // rename(2) replaces an existing entry atomically and never follows a link there.
    if (::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target).constData()) != 0) {
        error_ = QStringLiteral("cannot move the received file to %1").arg(target);
        discard();
        return QString();
    }
    tmp_->setAutoRemove(false);
    tmp_.reset();
    return target;
}

void KivReceivedFile::discard()
{
    if (tmp_) {
        tmp_->close();
        tmp_->remove();
        tmp_.reset();
    }
}
