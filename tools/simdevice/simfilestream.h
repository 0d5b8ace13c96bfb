#ifndef KIVSIM_SIMFILESTREAM_H
#define KIVSIM_SIMFILESTREAM_H

#include "simoutput.h"
#include "simservedfile.h"

#include <QFile>

namespace kivsim {

// A byte range of a served file, read from disk in chunks (or from memory),
// optionally complemented byte by byte (file bytes of an encoding-1 reply).
class SimFileStream : public SimByteStream
{
public:
    SimFileStream(const SimServedFile &file, qint64 offset, qint64 length, bool invert);

    QByteArray read(qint64 maxBytes) override;
    // The same into the caller's buffer, so a caller that reads block after
    // block can keep one buffer: the count read, or -1 on failure (0 at the end).
    qint64 readInto(char *data, qint64 maxBytes);
    bool atEnd() const override { return m_remaining == 0; }

private:
    SimServedFile m_file;
    QFile m_disk;
    qint64 m_offset;
    qint64 m_remaining;
    bool m_invert;
    bool m_failed = false;
};

} // namespace kivsim

#endif
