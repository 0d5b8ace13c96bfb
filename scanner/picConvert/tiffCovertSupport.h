#ifndef TIFFCOVERTSUPPORT_H
#define TIFFCOVERTSUPPORT_H

// Helpers shared by the converter's operations.

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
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

// Moves a reader to page `index` (a one-page format is at page 0 already).
bool seekPage(QImageReader &reader, int index);

// Page count of a picture file, its format told by its content.
int pictureCount(const QString &path);

// Page `index` of a picture file, decoded only when its size is within
// bounds; null otherwise. Every call opens the file anew: a reader kept open
// across pages keeps the pages it has seen mapped in memory.
QImage readBoundedPage(const QString &path, int index);

} // namespace picconv

#endif // TIFFCOVERTSUPPORT_H
