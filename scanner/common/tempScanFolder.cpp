/*
 * Builds "<temp>/scan" and checks it, then the optional subfolder, through kivEnsurePrivateDir.
 * The parent is checked first, and the first refusal is logged and ends the check.
 */
#include "tempScanFolder.h"

#include "kivLog.h"
#include "kivprivatedir.h"

#include <QStandardPaths>

QString tempScanFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/scan");
}

bool tempScanFolderIsPrivate(const QString &subFolder)
{
    QStringList folders{tempScanFolder()};
    // The subfolder path is built on the parent, so the parent must pass first.
    if (!subFolder.isEmpty())
        folders << folders.first() + QLatin1Char('/') + subFolder;
    for (const QString &folder : folders) {
        QString reason;
        if (!kivEnsurePrivateDir(folder, &reason)) {
            // Logged on the console too: start-up asks before its file log exists.
            KIV_LOG_WARN("temporary folder {} not used, {}", folder, reason);
            return false;
        }
    }
    return true;
}
