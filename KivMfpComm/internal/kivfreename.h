#ifndef KIVMFPCOMM_INTERNAL_KIVFREENAME_H
#define KIVMFPCOMM_INTERNAL_KIVFREENAME_H

#include <QString>

// Another name for a file whose name is taken: a numeric suffix before the
// extension ("doc.jpg" becomes "doc_2.jpg", "doc_3.jpg", ...).
namespace KivFreeName {

// Suffixes tried before giving up on a name.
constexpr int MaxSuffix = 9999;

// `name` itself for n below 2, else the name with "_<n>" before its last ".".
QString withSuffix(const QString &name, int n);

// The path of `name`, a file name without separators, inside `folder`.
// QDir::filePath takes a name that starts with ':' for a path of its own (a
// Qt resource) and returns it as it is, which the file functions then open
// in the working folder: a device's name must never lead out of the folder.
QString inFolder(const QString &folder, const QString &name);

} // namespace KivFreeName

#endif // KIVMFPCOMM_INTERNAL_KIVFREENAME_H
