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
        openEntry();
}

SimR7700Stream::~SimR7700Stream() = default;

void SimR7700Stream::openEntry()
{
    const SimServedFile &file = m_entries.at(m_entry).file;
    m_size = file.size();
    m_offset = 0;
    m_partId = 0;
    m_file = std::make_unique<SimFileStream>(file, 0, m_size, false);
}

QByteArray SimR7700Stream::readPart(qint64 length)
{
    QByteArray part;
    // A regular file gives the whole part in one read; allow a few short reads.
    for (int i = 0; i < 16 && part.size() < length; ++i) {
        const QByteArray piece = m_file->read(length - part.size());
        if (piece.isEmpty())
            break;
        part.append(piece);
    }
    return part;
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
        const QByteArray part = readPart(len);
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
    if (m_entry < m_entries.size()) {
        openEntry();
        m_phase = Phase::Parts;
    } else {
        m_file.reset();
        m_phase = Phase::EndOfTransfer;
    }
}

} // namespace kivsim
