// Feeds arbitrary libusb transfers to the libusb reply reader of the common
// and Wz families, for a request and for a read without one.
#include "fuzzclient.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 mode = data[0];
    const bool wz = mode & 1;
    const std::unique_ptr<KivMfpClinet> owner = fuzzClient(wz ? 3 : 0, data + 1, size - 1, true, wz);
    KivMfpClinet &client = *owner;
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<KivMfpMessage> reply(mode & 2 ? client.RequestOnlyRead(nullptr)
                                                      : client.Request(MsgGetFile, QStringLiteral("{}"), QString()));
        if (reply && !reply->filePath.isEmpty() && !reply->filePath.startsWith(fuzzSaveDir() + QLatin1Char('/')))
            abort(); // stored outside the save folder
    }
    checkAndEmptySaveDir();
    return 0;
}
