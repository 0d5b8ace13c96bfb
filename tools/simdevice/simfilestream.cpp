#include "simfilestream.h"

#include "simframe.h"

namespace kivsim {

SimFileStream::SimFileStream(const SimServedFile &file, qint64 offset, qint64 length, bool invert)
    : m_file(file), m_offset(offset), m_remaining(qMax<qint64>(0, length)), m_invert(invert)
{
}

QByteArray SimFileStream::read(qint64 maxBytes)
{
    if (m_failed || m_remaining == 0)
        return QByteArray();
    const qint64 want = qMin(maxBytes, m_remaining);
    QByteArray chunk;
    if (m_file.path.isEmpty()) {
        chunk = m_file.data.mid(int(m_offset), int(want));
    } else {
        if (!m_disk.isOpen()) {
            m_disk.setFileName(m_file.path);
            if (!m_disk.open(QIODevice::ReadOnly) || !m_disk.seek(m_offset)) {
                m_failed = true;
                return QByteArray();
            }
        }
        chunk = m_disk.read(want);
    }
    if (chunk.isEmpty()) {
        m_failed = true; // the file shrank or vanished under us
        return chunk;
    }
    m_offset += chunk.size();
    m_remaining -= chunk.size();
    if (m_invert)
        simframe::invertInPlace(chunk.data(), chunk.size());
    return chunk;
}

} // namespace kivsim
