// Feeds arbitrary bytes to the R7700-family get-file series as a device would
// send them: through the request exchange, the next-file loop and the
// single-frame readers, on a stream link or as libusb transfers. Every call
// must end, store nothing outside the save folder and leave no temporary file.
#include "fuzzclient.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 mode = data[0];
    const bool libUsb = mode & 1;
    const bool multiScan = mode & 2;
    const std::unique_ptr<KivMfpClinet> owner = fuzzClient(multiScan ? 4 : 2, data + 1, size - 1, libUsb, false);
    KivMfpClinet &client = *owner;
    const QString request = QStringLiteral("{\"FileName\":\"scan\"}");
    if (mode & 4) {
        std::unique_ptr<KivMfpMessage> reply(client.RequestOnlyRead(nullptr));
    } else {
        // A multi-file transfer: the first file by request, the rest from the read-ahead.
        std::unique_ptr<KivMfpMessage> reply(client.Request(MsgGetFile, request, QString()));
        KivMfpMessage next(MsgGetFile, request);
        for (int i = 0; i < 8 && reply && KivMfpClinetTestAccess::marker(client) == MsgR7700FileFollows; ++i)
            reply.reset(client.r7700MutiGetNextFiledata(&next, KivMfpClinetTestAccess::pending(client)));
    }
    QByteArray head;
    unsigned short type = 0;
    (void)client.r7700ModelGetFileData(head, type);
    (void)client.r7700ReadLastData(2);
    QByteArray part;
    std::unique_ptr<KivMfpMessage> usbFrame(client.r7700LinuxUsbOnlyRead(part, 30720, type));
    checkAndEmptySaveDir();
    return 0;
}
