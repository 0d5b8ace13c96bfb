// Feeds arbitrary libusb transfers to the libusb reply reader of the common
// and Wz families, for a request and for a read without one.
#include "fuzzclient.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 mode = data[0];
    const bool wz = mode & 1;
    QString usb, ip = QStringLiteral("127.0.0.1");
    KivMfpClinet client(usb, ip, 1, 0, wz ? 3 : 0);
    KivMfpClinetTestAccess::setUp(client, new FuzzLink(QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)), true),
                                  fuzzSaveDir(), true, wz);
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<KivMfpMessage> reply(mode & 2 ? client.RequestOnlyRead(nullptr)
                                                      : client.Request(MsgGetFile, QStringLiteral("{}"), QString()));
        if (reply && !reply->filePath.isEmpty() && !reply->filePath.startsWith(fuzzSaveDir() + QLatin1Char('/')))
            abort(); // stored outside the save folder
    }
    for (const QString &name : QDir(fuzzSaveDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1String(".kivrecv-")))
            abort();
    emptySaveDir();
    return 0;
}
