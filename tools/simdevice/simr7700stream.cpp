#include "simr7700stream.h"

#include "simfilestream.h"
#include "simframe.h"
#include "simresponsebuilder.h"
#include "simscript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <cstring>

namespace kivsim {

SimR7700Stream::SimR7700Stream(QVector<Entry> entries, int partSize, quint16 encoding)
    : m_entries(std::move(entries)), m_partSize(qMax(1, partSize)), m_encoding(encoding)
{
    if (m_entries.isEmpty())
        m_phase = Phase::EndOfTransfer;
    else
        openEntry();
}

SimR7700Stream::~SimR7700Stream() = default;

namespace {
// Files are read from disk in blocks of this size and cut into parts.
constexpr qint64 kFileBlockBytes = 1 << 20;

QByteArray jsonText(const QString &text)
{
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}
} // namespace

void SimR7700Stream::openEntry()
{
    const SimServedFile &file = m_entries.at(m_entry).file;
    m_size = file.size();
    m_offset = 0;
    m_partId = 0;
    m_file = std::make_unique<SimFileStream>(file, 0, m_size, false);
    m_blockFill = 0;
    m_blockPos = 0;
    // The JSON of every frame of this file differs only in its part id and size,
    // so it is built once and the two numbers appended per frame.
    const QByteArray decoy = m_decoy.isEmpty() ? QByteArray() : "\"FileName\":" + jsonText(m_decoy) + ",";
    m_jsonPrefix = "{" + decoy + QByteArrayLiteral("\"ErrorCode\":0,\"Description\":\"\",\"ErrorDetails\":\"\",\"FileName\":")
                   + jsonText(file.name) + QByteArrayLiteral(",\"FileCount\":")
                   + QByteArray::number(m_entries.at(m_entry).fileCount);
}

bool SimR7700Stream::readPart(qint64 length)
{
    // Straight from the file block into the frame being made.
    qint64 have = 0;
    for (int i = 0; i < 64 && have < length; ++i) {
        if (m_blockPos >= m_blockFill) {
            // One block buffer for the whole stream: a fresh one per block
            // would cost its pages' first touch every time.
            if (m_block.isEmpty())
                m_block = QByteArray(int(kFileBlockBytes), Qt::Uninitialized);
            m_blockFill = m_file->readInto(m_block.data(), qMin(kFileBlockBytes, m_size - (m_offset + have)));
            m_blockPos = 0;
            if (m_blockFill <= 0)
                return false;
        }
        const qint64 n = qMin<qint64>(length - have, m_blockFill - m_blockPos);
        m_pending.append(m_block.constData() + m_blockPos, int(n));
        have += n;
        m_blockPos += n;
    }
    return have == length;
}

bool SimR7700Stream::appendFrame(quint16 wireType, qint64 partBytes)
{
    // The frame is written in place: header, JSON (the file's prefix and two
    // numbers), the part, the trailer.
    char numbers[64];
    const int numbersLength = std::snprintf(numbers, sizeof numbers, ",\"PartId\":%d,\"FileSize\":%lld}", ++m_partId,
                                            static_cast<long long>(partBytes));
    const int jsonLength = m_jsonPrefix.size() + numbersLength;
    char head[simframe::kHeaderSize];
    head[0] = char(simframe::kMagic0);
    head[1] = char(simframe::kMagic1);
    const quint32 total = quint32(simframe::kOverhead + jsonLength + partBytes);
    for (int b = 0; b < 4; ++b)
        head[2 + b] = char((total >> (8 * b)) & 0xFF);
    head[6] = char(wireType & 0xFF);
    head[7] = char(wireType >> 8);
    head[8] = char(m_encoding & 0xFF);
    head[9] = char(m_encoding >> 8);
    head[10] = char(jsonLength & 0xFF);
    head[11] = char((jsonLength >> 8) & 0xFF);
    m_pending.append(head, sizeof head);
    const int jsonAt = m_pending.size();
    m_pending.append(m_jsonPrefix);
    m_pending.append(numbers, numbersLength);
    if (m_encoding == simframe::kEncodingInverted)
        simframe::invertInPlace(m_pending.data() + jsonAt, jsonLength);
    if (partBytes > 0 && !readPart(partBytes))
        return false;
    m_pending.append(char(simframe::kTrailer0));
    m_pending.append(char(simframe::kTrailer1));
    return true;
}

void SimR7700Stream::setDecoyFileName(const QString &decoy)
{
    m_decoy = decoy;
    if (!m_entries.isEmpty() && m_partId == 0 && m_offset == 0)
        openEntry();
}

void SimR7700Stream::setWithoutBytes()
{
    m_withoutBytes = true;
}

QByteArray SimR7700Stream::read(qint64 maxBytes)
{
    // Frames are small; produce them until the request is filled, bounded by
    // the number of frames that can fit.
    if (m_pendingPos > 0) {
        m_pending.remove(0, int(m_pendingPos));
        m_pendingPos = 0;
    }
    // Whole frames only, as many as fit, so the batch is handed out without a copy.
    const qint64 frameRoom = qint64(m_partSize) + m_jsonPrefix.size() + 256;
    const qint64 maxFrames = maxBytes / 16 + 2;
    for (qint64 i = 0; i < maxFrames && (m_pending.isEmpty() || m_pending.size() + frameRoom <= maxBytes); ++i) {
        if (m_phase == Phase::Done || m_phase == Phase::Failed)
            break;
        produceFrame();
    }
    if (m_pending.size() <= maxBytes) {
        QByteArray out;
        out.swap(m_pending);
        m_pending.reserve(int(maxBytes) + 2 * m_partSize + 1024);
        return out;
    }
    m_pendingPos = maxBytes;
    return m_pending.left(int(maxBytes));
}

void SimR7700Stream::produceFrame()
{
    if (m_phase == Phase::EndOfTransfer) {
        QJsonObject json = SimResponseBuilder::baseReply();
        m_pending.append(simframe::encode(simtype::kWireTransferEnd, m_encoding,
                                          SimResponseBuilder::toJson(json)));
        m_phase = Phase::Done;
        return;
    }

    if (m_withoutBytes) {
        appendFrame(simtype::kWireFileData, 0);
        m_file.reset();
        m_phase = Phase::Done;
        return;
    }

    if (m_phase == Phase::Parts && m_offset < m_size) {
        const qint64 len = qMin<qint64>(m_partSize, m_size - m_offset);
        if (!appendFrame(simtype::kWireFileData, len)) {
            m_phase = Phase::Failed;
            return;
        }
        m_offset += len;
        if (m_offset >= m_size)
            m_phase = Phase::EndOfFile;
        return;
    }

    // A data frame without file bytes ends the file.
    appendFrame(simtype::kWireFileData, 0);
    ++m_entry;
    if (m_entry < m_entries.size()) {
        openEntry();
        m_phase = Phase::Parts;
    } else {
        m_file.reset();
        m_phase = Phase::EndOfTransfer;
    }
}

} // namespace kivsim
