#ifndef SUPPORT_NOISEPICTURE_H
#define SUPPORT_NOISEPICTURE_H

// A picture of colour noise, the same for the same seed: its JPEG is about as
// large as the pixels themselves (some 300 KB for 500 x 500), for tests that
// need files larger than the room a full disk has left.
#include <QImage>
#include <QSize>

inline QImage noisePicture(const QSize &size, quint32 seed)
{
    QImage noise(size, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, state >> 8);
        }
    }
    return noise;
}

#endif // SUPPORT_NOISEPICTURE_H
