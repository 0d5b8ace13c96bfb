#ifndef KIVPRIVATEDIR_H
#define KIVPRIVATEDIR_H

#include "kivmfpcomm_global.h"

#include <QString>

// Folders under the shared temporary folder (copies of the configuration,
// log files) are only used when nobody else can have put or changed anything
// in them. True when path is a real directory (not a symbolic link) owned by
// this process's user and writable by neither group nor others. A missing
// folder is created with mode 0700 first; its parent must exist. On false,
// reason (when given) says why.
KIVMFPCOMM_EXPORT bool kivEnsurePrivateDir(const QString &path, QString *reason = nullptr);

#endif // KIVPRIVATEDIR_H
