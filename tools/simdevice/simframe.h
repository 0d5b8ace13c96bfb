#ifndef KIVSIM_SIMFRAME_H
#define KIVSIM_SIMFRAME_H

#include <QByteArray>
#include <QtGlobal>

// Byte layout of one device frame, written independently of the library's
// codec so that a fault there cannot hide on both sides of a test:
//   AA 55 | u32 total = 14 + J + F | u16 type | u16 encoding | u16 J | JSON | file | 55 AA
// All integers little-endian.
namespace kivsim {
namespace simframe {

constexpr int kHeaderSize = 12;
constexpr int kOverhead = 14; // header + trailer
constexpr int kMaxJsonLength = 0xFFFF;
constexpr quint16 kReplyBit = 0x8000;
constexpr quint16 kEncodingPlain = 0;
constexpr quint16 kEncodingInverted = 1;

constexpr quint8 kMagic0 = 0xAA;
constexpr quint8 kMagic1 = 0x55;
constexpr quint8 kTrailer0 = 0x55;
constexpr quint8 kTrailer1 = 0xAA;

quint16 readU16(const char *p);
quint32 readU32(const char *p);
void appendU16(QByteArray &out, quint16 v);
void appendU32(QByteArray &out, quint32 v);

// Every byte complemented (encoding 1).
QByteArray inverted(const QByteArray &bytes);
void invertInPlace(char *data, qint64 n);

// JSON bytes as they travel for the given encoding: complemented for 1,
// unchanged for 0 and for any other value (a peer cannot decode those anyway).
QByteArray encodeJson(const QByteArray &json, quint16 encoding);

QByteArray header(quint32 totalLength, quint16 type, quint16 encoding, quint16 jsonLength);
QByteArray trailer();

// Header and (encoded) JSON of a frame whose file part of `fileLength` bytes
// follows separately. Returns an empty array when the JSON cannot be framed.
QByteArray headAndJson(quint16 type, quint16 encoding, const QByteArray &json, qint64 fileLength);

// A whole frame. `file` is sent as given: the caller decides whether file
// bytes are complemented (only replies on stream links are).
QByteArray encode(quint16 type, quint16 encoding, const QByteArray &json,
                  const QByteArray &file = QByteArray());

} // namespace simframe
} // namespace kivsim

#endif
