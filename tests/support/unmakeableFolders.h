#ifndef SUPPORT_UNMAKEABLEFOLDERS_H
#define SUPPORT_UNMAKEABLEFOLDERS_H

// Output folders that cannot be made, as a user meets them, even to a
// process that runs as root: one under a file, and one under a read-only
// folder (where a read-only file system can be mounted here), each with the
// system's words for why.
#include "scratchMount.h"

#include <QFile>
#include <QString>
#include <QVector>

class UnmakeableFolders
{
public:
    struct Place
    {
        const char *name;
        QString folder;
        const char *reason;
    };

    // The file in the way is made in `scratch`; `leaf` is the folder's name.
    UnmakeableFolders(const QString &scratch, const QString &leaf = QStringLiteral("Desktop"))
        : readOnly(1, ScratchMount::Access::ReadOnly)
    {
        QFile blocker(scratch + QStringLiteral("/blocker"));
        if (blocker.open(QIODevice::WriteOnly))
            found.append({"under a file", blocker.fileName() + QLatin1Char('/') + leaf, "Not a directory"});
        if (readOnly.isReady())
            found.append({"under a read-only folder", readOnly.path() + QLatin1Char('/') + leaf,
                          "Read-only file system"});
    }

    const QVector<Place> &places() const { return found; }

private:
    ScratchMount readOnly;
    QVector<Place> found;
};

#endif // SUPPORT_UNMAKEABLEFOLDERS_H
