#ifndef PUSHSCAN_BYTEPATTERN_H
#define PUSHSCAN_BYTEPATTERN_H

#include <QByteArray>

// Bytes of a recognisable pattern; another seed gives other bytes.
inline QByteArray pattern(int size, int seed = 1)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 13 + seed) & 0xFF);
    return b;
}

#endif
