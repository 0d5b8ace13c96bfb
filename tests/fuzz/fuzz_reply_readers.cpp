// Feeds arbitrary text to every message class that reads device JSON, to the
// reading rule and to the key-path lookup, and writes each body back.
#include "kivjsonreader.h"
#include "kivmfpprotocol.h"
#include "kivutil.h"

#include <cstdint>
#include <cstdlib>

namespace {
template <typename Message>
void readAndWrite(const QString &json)
{
    Message m(json);
    (void)m.ToJson();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString json = QString::fromUtf8(bytes);
    readAndWrite<KivMfpScanStartResult>(json);
    readAndWrite<KivMfpScanQueryStateResult>(json);
    readAndWrite<KivMfpGetFileResult>(json);
    readAndWrite<KivMfpGetConfigResult>(json);
    readAndWrite<KivMfpGetDeviceStateResult>(json);
    readAndWrite<KivMfpPrintStartResult>(json);
    readAndWrite<KivMfpCopyStartResult>(json);
    readAndWrite<KivMfpScanStartParam>(json);
    KivMfpTaskParam task(json);
    (void)task.GetJson();
    readAndWrite<KivMfpGetFileParam>(json);
    readAndWrite<KivMfpGetConfigParam>(json);
    readAndWrite<KivMfpGetStateParam>(json);
    readAndWrite<KivMfpPrintStartParam>(json);

    // The reading rule and the lookup agree: a text the rule refuses has no keys.
    const bool readable = KivJsonReader::IsReplyObject(json.toUtf8());
    const QString name = KivUtil::ParseJsonValue(json, QStringLiteral("FileName"));
    if (!readable && !name.isEmpty())
        abort();
    (void)KivUtil::ParseJsonValue(json, QStringLiteral("a/b/c"));
    return 0;
}
