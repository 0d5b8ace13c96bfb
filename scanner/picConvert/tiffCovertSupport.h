#ifndef TIFFCOVERTSUPPORT_H
#define TIFFCOVERTSUPPORT_H

// Helpers shared by the converter's operations.

#include <QFileInfo>
#include <QString>

namespace picconv {

// A file's kind is its suffix exactly as written (capitals are another kind).
inline QString suffixOf(const QString &path)
{
    return QFileInfo(path).suffix();
}

// Folder and base name (up to the first ".") of a source: results are named
// after it.
inline QString outputStem(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.baseName();
}

} // namespace picconv

#endif // TIFFCOVERTSUPPORT_H
