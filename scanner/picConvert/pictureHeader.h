#ifndef PICTUREHEADER_H
#define PICTUREHEADER_H

// The kind of a picture file and its stored size, told from its first bytes
// without decoding it: the name a file was given says nothing about what it
// holds. TIFF and JPEG have readers of their own (tiffPages.h,
// jpegStructure.h); this reads the fixed headers of the other kinds.

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

namespace picconv {

enum class PictureKind {
    Unknown, // no kind the program reads
    Jpeg,
    Png,
    Bmp,
    Tiff,
    Pnm, // portable bitmap, grey map or pixel map (P1 to P6)
    Webp,
};

// The name of a kind for messages ("JPEG", "PNG", ...).
QString kindName(PictureKind kind);

// The kind that the bytes at the start of a file announce.
PictureKind kindOfContent(const QByteArray &head);

// How many bytes from the start kindOfContent and storedSize need at most.
constexpr int kPictureHeadBytes = 512;

// The stored size that the header of a PNG, BMP, PNM or WebP file gives; an
// empty size when the header is cut off or damaged, or for other kinds.
QSize storedSize(PictureKind kind, const QByteArray &head);

// The first kPictureHeadBytes bytes of the data, read from its start; the
// device's position is restored.
QByteArray pictureHead(QIODevice &device);

} // namespace picconv

#endif // PICTUREHEADER_H
