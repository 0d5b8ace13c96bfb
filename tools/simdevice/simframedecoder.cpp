/*
 * Decodes device frames from bytes that may arrive in pieces of any size. feed() walks a state
 * machine from magic search through header, JSON, file part and trailer; each consume step takes
 * only the bytes its part still needs and returns how many it used. Finished frames queue up for
 * takeFrame(), each with its errors, the noise bytes seen before it and a SHA-256 of its file
 * part, whose bytes are kept only up to keepFileBytes. A frame over the size cap sets a fatal
 * error, after which feed() consumes nothing more; other faults finish the frame with an error and
 * decoding resumes at magic search.
 */
#include "simframedecoder.h"

#include "simframe.h"

namespace kivsim {

SimFrameDecoder::SimFrameDecoder(qint64 maxFrameBytes, qint64 keepFileBytes)
    : m_maxFrameBytes(maxFrameBytes), m_keepFileBytes(keepFileBytes)
{
}

void SimFrameDecoder::feed(const QByteArray &bytes)
{
    feed(bytes.constData(), bytes.size());
}

void SimFrameDecoder::feed(const char *data, qint64 n)
{
    // Each step consumes at least one byte or finishes a frame, so the loop
    // ends after at most 2 * n passes.
    qint64 guard = 2 * n + 8;
    // The guard bounds the loop even if a step consumed nothing.
    while (n > 0 && !isFatal() && guard-- > 0) {
        qint64 used = 0;
        switch (m_step) {
        case Step::Magic: used = consumeMagic(data, n); break;
        case Step::Header: used = consumeHeader(data, n); break;
        case Step::Json: used = consumeJson(data, n); break;
        case Step::File: used = consumeFile(data, n); break;
        case Step::Trailer: used = consumeTrailer(data, n); break;
        }
        data += used;
        n -= used;
    }
}

SimReceivedFrame SimFrameDecoder::takeFrame()
{
    // Call only when a frame is queued.
    SimReceivedFrame f = std::move(m_frames.front());
    m_frames.pop_front();
    return f;
}

qint64 SimFrameDecoder::consumeMagic(const char *data, qint64 n)
{
    for (qint64 i = 0; i < n; ++i) {
        const quint8 b = quint8(data[i]);
        // The 0xAA may have come at the end of an earlier feed. Example: AA AA 55 counts the first
        // AA as 1 noise byte and then starts a frame.
        if (m_sawMagic0 && b == simframe::kMagic1) {
            m_sawMagic0 = false;
            startFrame();
            return i + 1;
        }
        if (m_sawMagic0)
            ++m_noise; // the 0xAA seen before was noise
        m_sawMagic0 = (b == simframe::kMagic0);
        if (!m_sawMagic0)
            ++m_noise;
    }
    return n;
}

void SimFrameDecoder::startFrame()
{
    m_current = SimReceivedFrame();
    m_current.noiseBytesBefore = m_noise;
    m_noise = 0;
    m_buffer.clear();
    // The buffer starts with the magic so header fields sit at their frame offsets 2 to 11.
    m_buffer.append(char(simframe::kMagic0));
    m_buffer.append(char(simframe::kMagic1));
    m_step = Step::Header;
}

qint64 SimFrameDecoder::consumeHeader(const char *data, qint64 n)
{
    // Takes only what is needed to complete the 12-byte header.
    const qint64 take = qMin<qint64>(n, simframe::kHeaderSize - m_buffer.size());
    m_buffer.append(data, int(take));
    if (m_buffer.size() < simframe::kHeaderSize)
        return take;

    const char *h = m_buffer.constData();
    m_total = simframe::readU32(h + 2);
    m_current.type = simframe::readU16(h + 6);
    m_current.encoding = simframe::readU16(h + 8);
    m_jsonLength = simframe::readU16(h + 10);

    // The step stays at Header, so no later byte is taken as part of this frame.
    if (qint64(m_total) > m_maxFrameBytes) {
        m_fatalError = QStringLiteral("frame of %1 bytes exceeds the cap of %2")
                           .arg(m_total).arg(m_maxFrameBytes);
        return take;
    }
    // The frame ends with an error at once; its remaining bytes go through magic search as noise.
    if (qint64(m_total) < simframe::kOverhead + qint64(m_jsonLength)) {
        finishFrame(QStringLiteral("total length %1 smaller than 14 + JSON length %2")
                        .arg(m_total).arg(m_jsonLength));
        return take;
    }
    m_fileRemaining = qint64(m_total) - simframe::kOverhead - m_jsonLength;
    m_current.fileSize = m_fileRemaining;
    // Large file parts are only hashed, never held in memory.
    m_current.fileBytesKept = m_fileRemaining <= m_keepFileBytes;
    m_hash.reset();
    // Empty parts are skipped: with J = 0 and F = 0 the trailer comes next.
    m_step = m_jsonLength > 0 ? Step::Json : (m_fileRemaining > 0 ? Step::File : Step::Trailer);
    return take;
}

qint64 SimFrameDecoder::consumeJson(const char *data, qint64 n)
{
    const qint64 take = qMin<qint64>(n, m_jsonLength - m_current.json.size());
    m_current.json.append(data, int(take));
    if (m_current.json.size() == m_jsonLength) {
        // The JSON is complemented back only once it is complete.
        if (m_current.encoding == simframe::kEncodingInverted)
            simframe::invertInPlace(m_current.json.data(), m_current.json.size());
        m_step = m_fileRemaining > 0 ? Step::File : Step::Trailer;
    }
    return take;
}

qint64 SimFrameDecoder::consumeFile(const char *data, qint64 n)
{
    // Request file bytes (print) are sent as they are, whatever the encoding.
    const qint64 take = qMin(n, m_fileRemaining);
    m_hash.addData(data, int(take));
    if (m_current.fileBytesKept)
        m_current.fileBytes.append(data, int(take));
    m_fileRemaining -= take;
    if (m_fileRemaining == 0) {
        m_current.fileSha256 = m_hash.result().toHex();
        m_step = Step::Trailer;
    }
    return take;
}

qint64 SimFrameDecoder::consumeTrailer(const char *data, qint64 n)
{
    // The buffer still holds the 12 header bytes, so the trailer lands at offsets 12 and 13.
    const int have = m_buffer.size() - simframe::kHeaderSize;
    const qint64 take = qMin<qint64>(n, 2 - have);
    m_buffer.append(data, int(take));
    if (m_buffer.size() == simframe::kHeaderSize + 2) {
        const bool ok = quint8(m_buffer[simframe::kHeaderSize]) == simframe::kTrailer0
                        && quint8(m_buffer[simframe::kHeaderSize + 1]) == simframe::kTrailer1;
        finishFrame(ok ? QString() : QStringLiteral("wrong trailer"));
    }
    return take;
}

void SimFrameDecoder::finishFrame(const QString &error)
{
    m_current.error = error;
    if (m_current.fileSize > 0 && m_current.fileSha256.isEmpty())
        m_current.fileSha256 = m_hash.result().toHex();
    m_frames.push_back(std::move(m_current));
    m_current = SimReceivedFrame();
    m_buffer.clear();
    // The next byte is searched for a new magic.
    m_step = Step::Magic;
}

} // namespace kivsim
