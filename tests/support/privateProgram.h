#ifndef PRIVATEPROGRAM_H
#define PRIVATEPROGRAM_H

// A program of the build run from a folder of its own in the system's
// temporary folder: what it writes beside itself (the library's log, a
// configuration) stays out of the build tree. It is a hard link where the
// temporary folder shares the build's file system, a copy otherwise; its
// library is found through the build's run path.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

// A hard link where the file system allows it, a copy otherwise.
inline bool placeFile(const QString &source, const QString &target, bool copyOnly = false)
{
    if (!copyOnly
        && ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return QFile::copy(source, target);
}

class PrivateProgram
{
public:
    explicit PrivateProgram(const QString &program)
    {
        if (folder.isValid())
            copy = folder.filePath(QFileInfo(program).fileName());
        valid = folder.isValid() && placeFile(program, copy);
    }

    bool isValid() const { return valid; }
    QString path() const { return copy; }
    QString dir() const { return folder.path(); }

private:
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/kivprogram-XXXXXX")};
    QString copy;
    bool valid = false;
};

#endif // PRIVATEPROGRAM_H
