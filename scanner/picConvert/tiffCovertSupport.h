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

// Page `index` of the reader's file, decoded only when its size is within
// bounds; null otherwise.
QImage readBoundedPage(QImageReader &reader, int index);

} // namespace picconv

#endif // TIFFCOVERTSUPPORT_H
