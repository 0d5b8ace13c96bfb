#ifndef SIMUSBTRANSFERS_H
#define SIMUSBTRANSFERS_H

#include <QByteArray>
#include <deque>

// Cuts the simulated device's reply stream into the bulk transfers a device
// sends on USB: a reply without a file in one transfer (header, JSON and
// trailer); a get-file reply with a file as the header and JSON, then the
// file bytes in transfers of 4096 bytes (the last one shorter), then the
// 2-byte trailer on its own. Bytes that do not start a frame go out as they
// came.
class SimUsbTransfers
{
public:
    static constexpr int kTransferBytes = 4096;

    void feed(const QByteArray &bytes);
    bool hasTransfer() const { return !ready.empty(); }
    // The next transfer, at most `maxBytes` of it (the rest stays first).
    QByteArray take(int maxBytes);

private:
    enum class Step { Header, WholeFrame, Json, File, Trailer };
    void advance();

    QByteArray buffer;
    std::deque<QByteArray> ready;
    Step step = Step::Header;
    qint64 frameBytes = 0;
    qint64 jsonBytes = 0;
    qint64 fileLeft = 0;
};

#endif // SIMUSBTRANSFERS_H
