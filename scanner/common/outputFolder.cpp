#include "outputFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>

namespace outputFolder {

namespace {

// Makes the missing levels of `folder` one at a time, so that the level that
// fails tells why; 0, or the system's error for that level.
int makeLevels(const QString &folder)
{
    const QStringList levels =
        QDir::cleanPath(QDir(folder).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &level : levels) {
        path += QLatin1Char('/') + level;
        if (QFileInfo(path).isDir() || ::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
            continue;
        const int error = errno;
        // Made meanwhile by someone else: as good as made here.
        if (error == EEXIST && QFileInfo(path).isDir())
            continue;
        // A file in the way: what the system says of the whole path.
        return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}

} // namespace

bool make(const QString &folder, QString *reason)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    const int error = folder.isEmpty() ? ENOENT : makeLevels(folder);
    if (error == 0)
        return true;
    if (reason)
        *reason = qt_error_string(error);
    return false;
}

QString pathOf(const QString &folder, const QString &name)
{
    QString base = QDir(folder).absolutePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + name;
}

} // namespace outputFolder
