/*
 * Builds the files a simulated device serves. Each entry is either bytes held in memory or a disk
 * path whose size is read from the file system when asked. A folder scan turns regular files into
 * path-backed entries and skips any too large for one get-file frame.
 */
#include "simservedfile.h"

#include <QDir>
#include <QFileInfo>

namespace kivsim {

qint64 SimServedFile::size() const
{
    // A non-empty path takes precedence over data, and its size is read again on every call, so a
    // file that changes after fromPath reports its current length.
    return path.isEmpty() ? data.size() : QFileInfo(path).size();
}

SimServedFile SimServedFile::fromData(const QString &name, const QByteArray &data)
{
    SimServedFile f;
    f.name = name;
    f.data = data;
    return f;
}

SimServedFile SimServedFile::fromPath(const QString &path, const QString &name)
{
    SimServedFile f;
    f.path = path;
    f.name = name.isEmpty() ? QFileInfo(path).fileName() : name;
    return f;
}

QVector<SimServedFile> SimServedFile::fromFolder(const QString &folder, int maxFiles)
{
    QVector<SimServedFile> files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        // The cap counts files kept, not entries seen, so skipped oversized files do not use up
        // the limit.
        if (files.size() >= maxFiles)
            break;
        if (fi.size() > kMaxBytes)
            continue;
        files.append(fromPath(fi.absoluteFilePath()));
    }
    return files;
}

} // namespace kivsim
