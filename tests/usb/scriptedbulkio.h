#ifndef SCRIPTEDBULKIO_H
#define SCRIPTEDBULKIO_H

#include "usbbulkio.h"

#include <QByteArray>
#include <QVector>
#include <deque>
#include <memory>

// Plays back the device's side of the bulk transfers. Each queued entry is one
// IN transfer; an empty entry, or an exhausted queue, is a transfer that times
// out with nothing. OUT transfers are recorded.
struct BulkScript
{
    std::deque<QByteArray> in;
    QByteArray out;
    int inTransfers = 0;
};

class ScriptedBulkIo : public UsbBulkIo
{
public:
    explicit ScriptedBulkIo(std::shared_ptr<BulkScript> script) : script_(std::move(script)) {}

    int bulkTransfer(quint8 endpoint, unsigned char *data, int length, int *transferred,
                     unsigned int timeoutMs) override;

private:
    std::shared_ptr<BulkScript> script_;
};

#endif // SCRIPTEDBULKIO_H
