/*
 * Turns a well-formed reply into a faulty one by editing its list of output items in place.
 * Depending on the rule it puts noise, a stale frame or a delay before the reply, corrupts the
 * trailer of the last in-memory frame or the encoding of the first, swaps the reply for a frame
 * claiming a huge length, cuts the bytes into tiny paused pieces, or clears everything and closes.
 * File-content, name and JSON faults are handed to SimHostileFaults.
 */
#include "simfaults.h"

#include "simframe.h"
#include "simhostilefaults.h"
#include "simresponsebuilder.h"

namespace kivsim {

namespace {

// Pieces of 1 to 3 bytes with a pause after each, for the first bytes of an
// item; the rest goes in small unpaused pieces, then in one piece.
constexpr int kTinyBytes = 128;
// Up to this offset the remaining bytes go in kSmallPiece-byte pieces without pauses.
constexpr int kSmallBytes = 4096;
constexpr int kSmallPiece = 61;
constexpr int kPauseMs = 1;

// A rule's own stale type wins; otherwise the reply type (reply bit 0x8000 set) is chosen to
// differ from the request's.
quint16 staleTypeFor(const SimFaultRule &rule, quint16 requestType)
{
    if (rule.staleWireType != 0)
        return rule.staleWireType;
    // A late task-query reply is what a real link most often holds; a query
    // gets a late state reply instead so that the types differ.
    return requestType == simtype::kScanQuery ? quint16(simtype::kGetState | 0x8000)
                                              : quint16(simtype::kScanQuery | 0x8000);
}

} // namespace

void SimFaults::apply(const SimFaultRule &rule, quint16 requestType, quint16 encoding,
                      const QByteArray &noise, SimResponse &response)
{
    switch (rule.fault) {
    case SimFault::Noise:
        // Noise goes before the first item, ahead of the real reply.
        response.items.prepend(SimOutputItem::ofBytes(noise));
        break;
    case SimFault::StaleReply: {
        // A complete, valid reply frame for a finished foreign task, sent before the real reply.
        QJsonObject o = SimResponseBuilder::baseReply();
        o.insert(QStringLiteral("State"), QStringLiteral("FINISHED"));
        o.insert(QStringLiteral("TaskId"), QStringLiteral("stale-task"));
        response.items.prepend(SimOutputItem::ofBytes(
            simframe::encode(staleTypeFor(rule, requestType), encoding, SimResponseBuilder::toJson(o))));
        break;
    }
    case SimFault::WrongTrailer:
        wrongTrailer(response);
        break;
    case SimFault::UnknownEncoding:
        unknownEncoding(response);
        break;
    case SimFault::CloseWithoutReply:
        // Nothing is sent; the link is just closed.
        response.items.clear();
        response.closeAfter = true;
        break;
    case SimFault::HugeLength:
        hugeLength(requestType, encoding, response);
        break;
    case SimFault::TinySegments:
        tinySegments(response);
        break;
    case SimFault::SlowReply:
        // A leading delay item holds back the whole reply by delayMs.
        response.items.prepend(SimOutputItem::ofDelay(rule.delayMs));
        break;
    case SimFault::FileWithoutBytes:
    case SimFault::DuplicateFileName:
    case SimFault::BadJson:
    case SimFault::JunkForever:
        SimHostileFaults::apply(rule, response);
        break;
    }
}

void SimFaults::wrongTrailer(SimResponse &response)
{
    // Searched from the end, so the trailer of the last in-memory frame is hit; items under 2
    // bytes are skipped, and with no such item nothing changes.
    for (int i = response.items.size() - 1; i >= 0; --i) {
        SimOutputItem &item = response.items[i];
        if (item.kind != SimOutputItem::Kind::Bytes || item.bytes.size() < 2)
            continue;
        item.bytes[item.bytes.size() - 2] = char(0x55);
        item.bytes[item.bytes.size() - 1] = char(0x55);
        return;
    }
}

void SimFaults::unknownEncoding(SimResponse &response)
{
    for (SimOutputItem &item : response.items) {
        if (item.kind == SimOutputItem::Kind::Bytes && item.bytes.size() >= simframe::kHeaderSize) {
            // Bytes 8 and 9 are the little-endian encoding field of the first byte item long
            // enough to hold a header.
            item.bytes[8] = char(kUnknownEncoding & 0xFF);
            item.bytes[9] = char(kUnknownEncoding >> 8);
            break;
        }
    }
    // A reader cannot finish such a frame; closing lets it fail at once
    // instead of waiting out its read time-outs.
    response.closeAfter = true;
}

void SimFaults::hugeLength(quint16 requestType, quint16 encoding, SimResponse &response)
{
    const QByteArray json = "{\"ErrorCode\":0}";
    // The header claims kHugeTotalLength bytes, but only the JSON and 4096 zeros follow before the
    // link closes.
    QByteArray head = simframe::header(kHugeTotalLength, quint16(requestType | 0x8000), encoding,
                                       quint16(json.size()));
    head.append(simframe::encodeJson(json, encoding));
    head.append(QByteArray(4096, '\0'));
    // Replaces whatever the reply held.
    response.items.clear();
    response.items.append(SimOutputItem::ofBytes(head));
    response.closeAfter = true;
}

// Example for one 5000-byte item: 65 pieces of 1, 2, 3, ... bytes with pauses cover 129 bytes, 66
// pieces of 61 bytes reach offset 4155, and the last 845 bytes go in one piece.
void SimFaults::tinySegments(SimResponse &response)
{
    QVector<SimOutputItem> out;
    for (const SimOutputItem &item : response.items) {
        if (item.kind != SimOutputItem::Kind::Bytes) {
            out.append(item);
            continue;
        }
        const QByteArray &b = item.bytes;
        int pos = 0;
        int piece = 1;
        while (pos < b.size() && pos < kTinyBytes) {
            const int n = qMin(piece, b.size() - pos);
            out.append(SimOutputItem::ofBytes(b.mid(pos, n)));
            out.append(SimOutputItem::ofDelay(kPauseMs));
            pos += n;
            // Piece sizes cycle 1, 2, 3, 1, ...
            piece = piece % 3 + 1;
        }
        while (pos < b.size() && pos < kSmallBytes) {
            const int n = qMin(kSmallPiece, b.size() - pos);
            out.append(SimOutputItem::ofBytes(b.mid(pos, n)));
            pos += n;
        }
        if (pos < b.size())
            out.append(SimOutputItem::ofBytes(b.mid(pos)));
    }
    response.items = out;
}

} // namespace kivsim
