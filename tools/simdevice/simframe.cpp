/*
 * Builds and reads the byte layout of a device frame: little-endian integer helpers, the byte
 * complement used by encoding 1, and the header, trailer and whole-frame builders. headAndJson()
 * checks the size limits and encode() relies on it, so an empty result means the frame could not
 * be built.
 */
#include "simframe.h"

namespace kivsim {
namespace simframe {

quint16 readU16(const char *p)
{
    const auto *u = reinterpret_cast<const quint8 *>(p);
    // Example: bytes 34 12 read as 0x1234.
    return quint16(u[0] | (u[1] << 8));
}

quint32 readU32(const char *p)
{
    const auto *u = reinterpret_cast<const quint8 *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

void appendU16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void appendU32(QByteArray &out, quint32 v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xFF));
}

void invertInPlace(char *data, qint64 n)
{
    for (qint64 i = 0; i < n; ++i)
        data[i] = char(~quint8(data[i]));
}

QByteArray inverted(const QByteArray &bytes)
{
    QByteArray out(bytes);
    invertInPlace(out.data(), out.size());
    return out;
}

QByteArray encodeJson(const QByteArray &json, quint16 encoding)
{
    // Only encoding 1 complements.
    return encoding == kEncodingInverted ? inverted(json) : json;
}

QByteArray header(quint32 totalLength, quint16 type, quint16 encoding, quint16 jsonLength)
{
    QByteArray out;
    out.reserve(kHeaderSize);
    out.append(char(kMagic0));
    out.append(char(kMagic1));
    appendU32(out, totalLength);
    appendU16(out, type);
    appendU16(out, encoding);
    appendU16(out, jsonLength);
    return out;
}

QByteArray trailer()
{
    QByteArray out;
    out.append(char(kTrailer0));
    out.append(char(kTrailer1));
    return out;
}

QByteArray headAndJson(quint16 type, quint16 encoding, const QByteArray &json, qint64 fileLength)
{
    // Example: 15 bytes of JSON and no file give a total of 29. Empty when the JSON exceeds 0xFFFF
    // bytes, the file length is negative or the total does not fit 32 bits.
    const qint64 total = kOverhead + qint64(json.size()) + fileLength;
    if (json.size() > kMaxJsonLength || fileLength < 0 || total > qint64(0xFFFFFFFFu))
        return QByteArray();
    QByteArray out = header(quint32(total), type, encoding, quint16(json.size()));
    out.append(encodeJson(json, encoding));
    return out;
}

QByteArray encode(quint16 type, quint16 encoding, const QByteArray &json, const QByteArray &file)
{
    QByteArray out = headAndJson(type, encoding, json, file.size());
    // A frame that cannot be built stays empty instead of being sent headless.
    if (out.isEmpty())
        return out;
    out.append(file);
    out.append(trailer());
    return out;
}

} // namespace simframe
} // namespace kivsim
