/*
 * Reads one byte range of a served file, from its in-memory data when it has no path, otherwise
 * from the file opened at the first read and sought to the start offset. Each read advances the
 * offset and shrinks the remaining count, complements the bytes when asked, and after any failure
 * every later read returns -1.
 */
#include "simfilestream.h"

#include "simframe.h"

#include <climits>
#include <cstring>

namespace kivsim {

// A negative length counts as 0, so the stream is at its end from the start.
SimFileStream::SimFileStream(const SimServedFile &file, qint64 offset, qint64 length, bool invert)
    : m_file(file), m_offset(offset), m_remaining(qMax<qint64>(0, length)), m_invert(invert)
{
}

QByteArray SimFileStream::read(qint64 maxBytes)
{
    // The chunk is sized to fit an int; on failure the result is empty.
    QByteArray chunk(int(qBound<qint64>(0, qMin(maxBytes, m_remaining), INT_MAX)), Qt::Uninitialized);
    const qint64 n = readInto(chunk.data(), chunk.size());
    chunk.resize(int(qMax<qint64>(0, n)));
    return chunk;
}

qint64 SimFileStream::readInto(char *data, qint64 maxBytes)
{
    if (m_failed)
        return -1;
    const qint64 want = qMin(maxBytes, m_remaining);
    if (want <= 0)
        return 0;
    qint64 n = 0;
    if (m_file.path.isEmpty()) {
        // Limited to the data left after the offset; an offset past the end gives 0, which counts
        // as a failure.
        n = qBound<qint64>(0, m_file.data.size() - m_offset, want);
        memcpy(data, m_file.data.constData() + m_offset, size_t(n));
    } else {
        if (!m_disk.isOpen()) {
            m_disk.setFileName(m_file.path);
            if (!m_disk.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !m_disk.seek(m_offset)) {
                m_failed = true;
                return -1;
            }
        }
        n = m_disk.read(data, want);
    }
    // Any short end before `m_remaining` is used up is a failure, never a silent end of stream.
    if (n <= 0) {
        m_failed = true; // the file shrank or vanished under us
        return -1;
    }
    m_offset += n;
    m_remaining -= n;
    // Only the bytes just read are complemented.
    if (m_invert)
        simframe::invertInPlace(data, n);
    return n;
}

} // namespace kivsim
