#ifndef PUSHSCANFRAMEREADER_H
#define PUSHSCANFRAMEREADER_H

#include <QByteArray>
#include <QString>

// Reads the head of a pushed frame, the header and the JSON naming the file,
// from the arrivals of one connection:
//   AA 55 | u32 total | u16 type 0x0308 | u16 encoding | u16 J | JSON | file | 55 AA
// An arrival that cannot start or continue a push frame (another magic,
// another message type) is dropped whole and the next one is taken as a new
// start. Dropped bytes count against a budget: a peer that sends nothing but
// junk is given up once the budget is spent. No socket, no file: the receiver
// feeds it and writes the file bytes that follow the head.
class pushScanFrameReader
{
public:
    static constexpr quint16 kPushFileType = 0x0308;
    // The header and the JSON come within the device's first 1024 bytes.
    static constexpr int kFirstReadSize = 1024;
    static constexpr int kMaxJsonBytes = kFirstReadSize - 12;
    // Bytes dropped while looking for the start of a frame before the
    // connection is given up.
    static constexpr qint64 kJunkBudgetBytes = 64 * 1024;

    enum class Result {
        NeedMore, // the head is not complete yet
        HeadDone, // header and JSON read; the rest of the arrival is file bytes
        Refused,  // a header that contradicts itself, or junk past the budget
    };

    // Whether `firstBytes`, the first bytes of a connection, start with the
    // whole header and JSON of a push frame that feed() would take: what a
    // device sends at once. Looks only; logs nothing.
    static bool holdsHead(const QByteArray &firstBytes);
    // The file bytes announced by such a head; -1 when `firstBytes` does not
    // hold one.
    static qint64 announcedFileBytes(const QByteArray &firstBytes);

    // Takes one arrival. On HeadDone `used` tells how many of its bytes
    // belong to the head; the others are the first file bytes. Feeding after
    // HeadDone or Refused takes nothing.
    Result feed(const QByteArray &arrival, int *used);

    // The file bytes the header announced (total length - JSON length - 14).
    qint64 fileBytes() const { return fileLength; }
    // "FileName" of the JSON (up to its first zero byte), as pushed.
    QString pushedName() const { return name; }
    qint64 junkBytes() const { return junk; }
    // Why the frame was refused; empty otherwise.
    QString refusal() const { return why; }

private:
    // Why a push header of this total and JSON length cannot be read
    // (it contradicts itself, or announces too large a file); empty when it
    // can. The file's length goes to `fileBytes`.
    static QString headerFault(quint32 total, quint16 json, qint64 *fileBytes);
    Result drop(const char *reason, qint64 bytes);
    Result refuse(const QString &reason);

    QByteArray head; // header, then JSON
    quint16 jsonLength = 0;
    qint64 fileLength = 0;
    bool headerTaken = false;
    bool finished = false;
    qint64 junk = 0;
    QString name;
    QString why;
};

#endif // PUSHSCANFRAMEREADER_H
