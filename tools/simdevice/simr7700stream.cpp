#include "simr7700stream.h"

#include "simfilestream.h"
#include "simframe.h"
#include "simresponsebuilder.h"
#include "simscript.h"

namespace kivsim {

SimR7700Stream::SimR7700Stream(QVector<Entry> entries, int partSize, quint16 encoding)
    : m_entries(std::move(entries)), m_partSize(qMax(1, partSize)), m_encoding(encoding)
{
    if (m_entries.isEmpty())
        m_phase = Phase::EndOfTransfer;
    else
        m_size = m_entries.front().file.size();
}

QByteArray SimR7700Stream::read(qint64 maxBytes)
{
    // Frames are small; produce them until the request is filled, bounded by
    // the number of frames that can fit.
    const qint64 maxFrames = maxBytes / 16 + 2;
    for (qint64 i = 0; i < maxFrames && m_pending.size() < maxBytes; ++i) {
        if (m_phase == Phase::Done || m_phase == Phase::Failed)
            break;
        produceFrame();
    }
    const QByteArray out = m_pending.left(int(maxBytes));
    m_pending.remove(0, out.size());
    return out;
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

    const Entry &entry = m_entries.at(m_entry);
    QJsonObject json = SimResponseBuilder::baseReply();
    json.insert(QStringLiteral("FileName"), entry.file.name);
    json.insert(QStringLiteral("FileCount"), entry.fileCount);
    json.insert(QStringLiteral("PartId"), ++m_partId);

    if (m_phase == Phase::Parts && m_offset < m_size) {
        const qint64 len = qMin<qint64>(m_partSize, m_size - m_offset);
        const QByteArray part = SimFileStream::readRange(entry.file, m_offset, len);
        if (part.size() != len) {
            m_phase = Phase::Failed;
            return;
        }
        json.insert(QStringLiteral("FileSize"), int(len));
        m_pending.append(simframe::encode(simtype::kWireFileData, m_encoding,
                                          SimResponseBuilder::toJson(json), part));
        m_offset += len;
        if (m_offset >= m_size)
            m_phase = Phase::EndOfFile;
        return;
    }

    // A data frame without file bytes ends the file.
    json.insert(QStringLiteral("FileSize"), 0);
    m_pending.append(simframe::encode(simtype::kWireFileData, m_encoding, SimResponseBuilder::toJson(json)));
    ++m_entry;
    m_offset = 0;
    m_partId = 0;
    if (m_entry < m_entries.size()) {
        m_size = m_entries.at(m_entry).file.size();
        m_phase = Phase::Parts;
    } else {
        m_phase = Phase::EndOfTransfer;
    }
}

} // namespace kivsim
