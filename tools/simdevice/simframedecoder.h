#ifndef KIVSIM_SIMFRAMEDECODER_H
#define KIVSIM_SIMFRAMEDECODER_H

#include "simreceivedframe.h"

#include <QCryptographicHash>
#include <deque>

namespace kivsim {

// Reassembles frames from a byte stream cut anywhere. Bytes before a magic are
// counted as noise; a frame with a bad trailer or lengths that do not add up is
// reported with `error` set and the search starts again after its header.
// A frame larger than the cap is fatal: the peer cannot be trusted any more.
class SimFrameDecoder
{
public:
    static constexpr qint64 kDefaultMaxFrameBytes = qint64(512) * 1024 * 1024;
    static constexpr qint64 kDefaultKeepFileBytes = qint64(1) * 1024 * 1024;

    explicit SimFrameDecoder(qint64 maxFrameBytes = kDefaultMaxFrameBytes,
                             qint64 keepFileBytes = kDefaultKeepFileBytes);

    void feed(const QByteArray &bytes);
    void feed(const char *data, qint64 n);

    bool hasFrame() const { return !m_frames.empty(); }
    SimReceivedFrame takeFrame();

    bool isFatal() const { return !m_fatalError.isEmpty(); }
    QString fatalError() const { return m_fatalError; }

    // Bytes of an unfinished frame or noise still held (for tests).
    bool isIdle() const { return m_step == Step::Magic && !m_sawMagic0; }

private:
    enum class Step { Magic, Header, Json, File, Trailer };

    qint64 consumeMagic(const char *data, qint64 n);
    qint64 consumeHeader(const char *data, qint64 n);
    qint64 consumeJson(const char *data, qint64 n);
    qint64 consumeFile(const char *data, qint64 n);
    qint64 consumeTrailer(const char *data, qint64 n);
    void startFrame();
    void finishFrame(const QString &error);

    qint64 m_maxFrameBytes;
    qint64 m_keepFileBytes;
    Step m_step = Step::Magic;
    bool m_sawMagic0 = false;
    qint64 m_noise = 0;
    QByteArray m_buffer; // header, then JSON, then trailer bytes of the current frame
    quint32 m_total = 0;
    quint16 m_jsonLength = 0;
    qint64 m_fileRemaining = 0;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    SimReceivedFrame m_current;
    std::deque<SimReceivedFrame> m_frames;
    QString m_fatalError;
};

} // namespace kivsim

#endif
