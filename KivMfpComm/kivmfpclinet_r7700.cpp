// R7700-family transfers. Placeholder reads until the R7700 transfer lands:
// nothing is read, so callers see "no reply".
#include "kivmfpclinet.h"

KivMfpMessage *KivMfpClinet::r7700LinuxUsbOnlyRead(QByteArray &data, unsigned int, unsigned short &type)
{
    data.clear();
    type = 0;
    return nullptr;
}

KivMfpGetFileResult *KivMfpClinet::ScanFileR7700Modle(KivMfpScanStartResult, KivMfpScanStartParam *, QVector<QString> &)
{
    auto *result = new KivMfpGetFileResult(QString());
    result->ErrorCode = 270;
    result->ErrorDetails = QStringLiteral("R7700 transfer not available");
    return result;
}

KivMfpMessage *KivMfpClinet::readR7700Series(KivMfpFrameReader &, ReadMode)
{
    return nullptr;
}

KivMfpMessage *KivMfpClinet::readR7700LibUsbReply()
{
    return nullptr;
}
