// protocolClient: the scan task and one scan exchange with the device
// (pool thread), and the continuous-scan step chosen by the user.
#include "protocolclient.h"

#include "common/kivLog.h"

QVector<QString> protocolClient::startScanTh(KivScannerParam *, const bool &, const QString &, const QString &)
{
    // The scan task comes with the scan exchange; until then nothing scans.
    KIV_LOG_WARN("scan task not available");
    return {};
}

QVector<QString> protocolClient::startScan(KivScannerParam *, const bool &, const QString &, const QString &)
{
    bCancelAsked = false;
    return {};
}

bool protocolClient::_start()
{
    return false;
}

void protocolClient::getScanContinueUiResult(bool isEnd)
{
    strScanMode = isEnd ? QStringLiteral("end") : QStringLiteral("continue");
    KIV_LOG_INFO("set strScanMode is {}", strScanMode);
}
