/*
 * Serves bulk transfers from the shared BulkScript: OUT data is appended to out, and each IN
 * transfer takes the next queued entry, splitting one larger than the buffer.
 */
#include "scriptedbulkio.h"

#include <cstring>
#include <libusb.h>

int ScriptedBulkIo::bulkTransfer(quint8 endpoint, unsigned char *data, int length, int *transferred, unsigned int)
{
    *transferred = 0;
    if (!(endpoint & 0x80)) {
        script_->out.append(reinterpret_cast<const char *>(data), length);
        *transferred = length;
        return LIBUSB_SUCCESS;
    }
    ++script_->inTransfers;
    if (script_->in.empty())
        return LIBUSB_ERROR_TIMEOUT;
    QByteArray next = script_->in.front();
    script_->in.pop_front();
    if (next.isEmpty())
        return LIBUSB_ERROR_TIMEOUT;
    // A 100-byte entry read into 64 bytes gives 64 now and 36 in the next transfer.
    if (next.size() > length) {
        // What does not fit comes in the next transfer.
        script_->in.push_front(next.mid(length));
        next.truncate(length);
    }
    std::memcpy(data, next.constData(), size_t(next.size()));
    *transferred = next.size();
    return LIBUSB_SUCCESS;
}
