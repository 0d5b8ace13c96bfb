#ifndef EXIFORIENTATION_H
#define EXIFORIENTATION_H

// A JPEG's bytes with an Exif segment asking for an orientation (1 upright
// to 8), placed where cameras put it: after the JFIF segment when the file
// starts with one, else right after the start of image.
#include <QByteArray>

inline QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray("\0\x01", 2) // big-endian, one entry
                            + QByteArray("\x01\x12\0\x03\0\0\0\x01", 8)                // orientation, SHORT, 1 value
                            + char(0) + char(orientation) + QByteArray(2, '\0') + QByteArray(4, '\0');
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = body.size() + 2;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
    const bool jfif = jpeg.size() > 6 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0;
    const int at = jfif ? 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5])) : 2;
    return jpeg.left(at) + segment + jpeg.mid(at);
}

#endif // EXIFORIENTATION_H
