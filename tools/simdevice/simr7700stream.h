#ifndef KIVSIM_SIMR7700STREAM_H
#define KIVSIM_SIMR7700STREAM_H

#include "simoutput.h"
#include "simservedfile.h"

#include <QVector>
#include <memory>

namespace kivsim {

class SimFileStream;

// The R7700-family file transfer, generated frame by frame while it is
// written: each file as data frames (wire 0x8305) of `partSize` bytes with a
// shorter last part, then a data frame without file bytes that ends the file;
// the next file follows at once; after the last file an end-of-transfer frame
// (wire 0x8309). File bytes travel raw whatever the encoding; JSON is encoded.
class SimR7700Stream : public SimByteStream
{
public:
    struct Entry
    {
        SimServedFile file;
        int fileCount = 1; // "FileCount" reported with this file
    };

    SimR7700Stream(QVector<Entry> entries, int partSize, quint16 encoding);
    ~SimR7700Stream() override;

    QByteArray read(qint64 maxBytes) override;

    // Hostile devices: frames whose JSON names `decoy` first and the file
    // second, or one frame naming the first file and carrying none of it.
    void setDecoyFileName(const QString &decoy);
    void setWithoutBytes();
    bool atEnd() const override { return m_phase == Phase::Done && m_pendingPos >= m_pending.size(); }

private:
    enum class Phase { Parts, EndOfFile, EndOfTransfer, Done, Failed };

    void produceFrame();
    void openEntry();
    bool readPart(qint64 length);
    bool appendFrame(quint16 wireType, qint64 partBytes);

    QVector<Entry> m_entries;
    int m_partSize;
    quint16 m_encoding;
    int m_entry = 0;
    qint64 m_offset = 0;
    qint64 m_size = 0;
    int m_partId = 0;
    Phase m_phase = Phase::Parts;
    // Frames made but not yet handed out: m_pending from m_pendingPos on.
    QByteArray m_pending;
    qint64 m_pendingPos = 0;
    // File bytes read ahead in large blocks; parts are cut from here.
    QByteArray m_block;
    qint64 m_blockFill = 0;
    qint64 m_blockPos = 0;
    QByteArray m_jsonPrefix; // the JSON keys common to every frame of the current file
    QString m_decoy;
    bool m_withoutBytes = false;
    std::unique_ptr<SimFileStream> m_file; // the current file, read block by block
};

} // namespace kivsim

#endif
