/*
 * Cuts the simulated device's byte stream into the bulk transfers a reader receives. Most frames
 * become one transfer each. A get-file reply that carries or names a file is split into header
 * plus JSON, then file pieces of at most kTransferBytes, then a two-byte trailer. feed appends
 * bytes and drives the state machine in advance; take hands out queued transfers in order and
 * splits any that are larger than the caller's buffer.
 */
#include "simusbtransfers.h"

#include "simframe.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr quint16 kGetFile = 0x0305;

// A get-file reply naming a file comes in pieces; other replies come whole.
bool namesFile(const QByteArray &json)
{
    // JSON that cannot be parsed, or that has no FileName, counts as not naming a file.
    return !QJsonDocument::fromJson(json).object().value(QStringLiteral("FileName")).toString().isEmpty();
}
} // namespace

void SimUsbTransfers::feed(const QByteArray &bytes)
{
    buffer.append(bytes);
    advance();
}

QByteArray SimUsbTransfers::take(int maxBytes)
{
    // With an empty queue or a non-positive size, nothing is taken and the queue stays unchanged.
    if (ready.empty() || maxBytes <= 0)
        return QByteArray();
    QByteArray &front = ready.front();
    if (front.size() <= maxBytes) {
        QByteArray whole = front;
        ready.pop_front();
        return whole;
    }
    const QByteArray part = front.left(maxBytes);
    front.remove(0, maxBytes);
    return part;
}

void SimUsbTransfers::advance()
{
    using namespace kivsim::simframe;
    for (;;) {
        switch (step) {
        case Step::Header: {
            if (buffer.size() < kHeaderSize)
                return;
            // Bytes that do not begin with the magic are passed on whole as one transfer. The
            // buffer is emptied and the parser stays at Header.
            if (quint8(buffer[0]) != kMagic0 || quint8(buffer[1]) != kMagic1) {
                ready.push_back(buffer);
                buffer.clear();
                return;
            }
            frameBytes = readU32(buffer.constData() + 2);
            jsonBytes = readU16(buffer.constData() + 10);
            // The reply bit is cleared so that the type compares equal to kGetFile.
            const quint16 type = quint16(readU16(buffer.constData() + 6) & ~kReplyBit);
            fileLeft = frameBytes - kOverhead - jsonBytes;
            // A negative fileLeft means the frame's lengths do not fit a file reply, so the frame
            // goes out whole.
            step = type == kGetFile && fileLeft >= 0 ? Step::Json : Step::WholeFrame;
            break;
        }
        case Step::WholeFrame:
            if (buffer.size() < frameBytes)
                return;
            ready.push_back(buffer.left(int(frameBytes)));
            buffer.remove(0, int(frameBytes));
            step = Step::Header;
            break;
        case Step::Json: {
            const int headAndJson = int(kHeaderSize + jsonBytes);
            if (buffer.size() < headAndJson)
                return;
            // A get-file reply with no file bytes and no file name is treated as an ordinary
            // frame.
            if (fileLeft == 0 && !namesFile(buffer.mid(kHeaderSize, int(jsonBytes)))) {
                step = Step::WholeFrame;
                break;
            }
            ready.push_back(buffer.left(headAndJson));
            buffer.remove(0, headAndJson);
            step = fileLeft > 0 ? Step::File : Step::Trailer;
            break;
        }
        case Step::File: {
            // File bytes leave in pieces of kTransferBytes, with a shorter last piece. Each piece
            // waits until it is fully buffered.
            const int piece = int(qMin<qint64>(fileLeft, kTransferBytes));
            if (buffer.size() < piece)
                return;
            ready.push_back(buffer.left(piece));
            buffer.remove(0, piece);
            fileLeft -= piece;
            if (fileLeft == 0)
                step = Step::Trailer;
            break;
        }
        case Step::Trailer:
            if (buffer.size() < 2)
                return;
            ready.push_back(buffer.left(2));
            buffer.remove(0, 2);
            step = Step::Header;
            break;
        }
    }
}
