#ifndef OUTPUTFOLDER_H
#define OUTPUTFOLDER_H

#include <QString>

// The folder scans and pushed files are written into. The default one (the
// desktop) need not exist on a fresh system, so every writer makes it, with
// the folders above it, before its first file.
namespace outputFolder {

// True when `folder` is a folder now, made here if it was missing. False
// when it cannot be made; `reason` then gets the system's words for the
// first part of the path that could not be made ("Permission denied",
// "Read-only file system", "Not a directory").
bool make(const QString &folder, QString *reason = nullptr);

// The path of `name`, a file name without separators (a device's or a
// listed file's), inside `folder`. QDir::filePath takes a name that starts
// with ':' for a path of its own (a Qt resource) and returns it unchanged,
// which the file functions then open in the working folder.
QString pathOf(const QString &folder, const QString &name);

} // namespace outputFolder

#endif // OUTPUTFOLDER_H
