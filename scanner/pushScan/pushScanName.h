#ifndef PUSHSCANNAME_H
#define PUSHSCANNAME_H

#include <QString>

class QDateTime;

// The name a pushed file gets in the output folder. The device chooses the
// pushed name, so it is taken only when it is plainly a file name of a scan;
// any other push gets a time-stamp name, never no name at all.
namespace pushScanName {

// The longest file name of the usual Linux file systems, in bytes.
constexpr int kMaxNameBytes = 255;
// A name in use gets "_1" ... "_<kMaxNumber>" before its first dot.
constexpr int kMaxNumber = 999;

// The pushed name without folders, as "base.ext" cut at its first two dots,
// when the base is a plain name (no path separator, and plain text by the
// rule device names follow: safeText::isPlain), the extension a picture or document type and the name leaves
// room for a number within kMaxNameBytes; otherwise the time-stamp name, with
// the extension when the pushed name gave an allowed one.
QString outputFileName(const QString &pushedName, const QDateTime &now);
// "yyyy-MM-dd_hh-mm-ss-zzz", plus "." and the extension when one is given.
QString timeStampName(const QDateTime &now, const QString &extension);
// The name with "_n" before its first dot; 0 gives the name itself.
QString numbered(const QString &name, int n);
// The extension of a name as outputFileName made it (text after the first dot).
QString extensionOf(const QString &name);

} // namespace pushScanName

#endif // PUSHSCANNAME_H
