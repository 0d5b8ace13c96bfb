#ifndef KIVMFPCOMM_INTERNAL_KIVSTREAMINPUT_H
#define KIVMFPCOMM_INTERNAL_KIVSTREAMINPUT_H

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <functional>

class KivMfpClientBase;

// Frames read from a stream link (TCP, the printer device node) through one
// buffer that the client keeps between exchanges. The link is read in large
// blocks of whatever it has; bytes read past the end of a reply stay for the
// next one. Each frame is read against one deadline, so bytes trickling in
// never stretch it, and at most 64 KiB of noise is skipped before a frame
// start. Headers are parsed in place: a frame costs no allocation of its own.
class KivStreamInput
{
public:
    enum class Status {
        Ok,
        Silent,    // nothing arrived before a frame began
        Malformed, // a broken or unending frame, or the deadline passed inside one
    };

    struct Head {
        quint32 totalLength = 0;
        quint16 wireType = 0;
        quint16 encoding = 0;
        quint16 jsonLength = 0;
        quint64 fileLength = 0;
    };

    using Sink = std::function<bool(const char *data, qint64 len)>;

    static constexpr qint64 BlockBytes = 1 << 20;
    static constexpr qint64 MaxNoiseBytes = 64 * 1024;

    KivStreamInput();

    // Forgets buffered bytes (a new connection).
    void clear() { pos_ = end_ = 0; }
    qint64 buffered() const { return end_ - pos_; }

    // Starts a frame on `link` that must be complete within `deadlineMs`.
    void startFrame(KivMfpClientBase &link, int deadlineMs);
    // Finds the magic and reads the header; a file part above `maxFileBytes` is malformed.
    Status readHead(Head &head, quint64 maxFileBytes);
    // The JSON text, decoded; `out` null skips it.
    Status readJson(const Head &head, QByteArray *out);
    // The file part into `sink` (null: dropped), complemented for encoding 1 when `decode`.
    Status readFile(const Head &head, bool decode, const Sink &sink);
    // Only as much of a file part as the buffer holds now, for a caller that wants raw bytes.
    Status readTrailer();
    // Reads a whole frame and drops it.
    Status skipFrame(quint64 maxFileBytes);
    // Up to `n` raw bytes, as many as arrive in time.
    QByteArray readRaw(qint64 n);

    QString errorString() const { return error_; }

private:
    bool ensure(qint64 n, qint64 readLimit = BlockBytes);
    bool fill(qint64 readLimit);
    Status fail(Status status, const QString &why);

    QByteArray buf_;
    qint64 pos_ = 0;
    qint64 end_ = 0;
    KivMfpClientBase *link_ = nullptr;
    QDeadlineTimer deadline_;
    int deadlineMs_ = 0;
    QString error_;
};

#endif // KIVMFPCOMM_INTERNAL_KIVSTREAMINPUT_H
