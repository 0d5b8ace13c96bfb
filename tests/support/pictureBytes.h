#ifndef PICTUREBYTES_H
#define PICTUREBYTES_H

// A picture encoded in memory, as a device or a file would hold it; empty
// when it does not encode.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray encodedPicture(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, format) ? bytes : QByteArray();
}

// A white A4 page at 100 dpi as a JPEG file, as a preview scan brings it.
inline QByteArray whiteA4PageJpeg()
{
    QImage picture(827, 1169, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return encodedPicture(picture, "jpg");
}

#endif // PICTUREBYTES_H
