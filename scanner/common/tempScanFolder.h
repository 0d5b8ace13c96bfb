#ifndef TEMPSCANFOLDER_H
#define TEMPSCANFOLDER_H

#include <QString>

// The program's folder under the system temporary folder: "<temp>/scan",
// without a trailing "/". Copies of the configuration files and, when asked,
// the log files live there.
QString tempScanFolder();

// True when "<temp>/scan" and then subFolder inside it (when not empty) are
// this user's own private folders, created 0700 when missing. Anything else
// (a link, another user's folder, one others may write into) is refused with
// a logged warning and must not be used.
bool tempScanFolderIsPrivate(const QString &subFolder = QString());

#endif // TEMPSCANFOLDER_H
