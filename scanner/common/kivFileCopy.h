#ifndef KIVFILECOPY_H
#define KIVFILECOPY_H

#include <QString>

namespace kivfiles {

// Copies the file src to dst, which names a file or a folder (the copy then
// keeps src's file name). '\' in dst is taken as '/'. An existing target file
// is replaced only when cover is set, a file in a target folder always. The
// copy goes to a temporary name in the target folder and is renamed over the
// target once complete, so a failed copy leaves the target as it was. True
// when the copy was made, or was not needed because the target is src itself
// (compared as canonical paths); false for a missing source, a missing
// destination or a failed copy.
bool copyFileToPath(const QString &src, QString dst, bool cover);

} // namespace kivfiles

#endif // KIVFILECOPY_H
