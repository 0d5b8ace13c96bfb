#include "protocolclient.h"

#include "common/kivLog.h"

protocolClient *protocolClient::getInstance(const QString &devInfo)
{
    static protocolClient instance(devInfo, nullptr);
    return &instance;
}

protocolClient::protocolClient(const QString &devInfo, QObject *parent)
    : QObject(parent), strDevInfo(devInfo)
{
}

protocolClient::~protocolClient() = default;

void protocolClient::exitWithStopThQuery()
{
    KIV_LOG_INFO("exit with stop query thread");
}

void protocolClient::usbExit(bool isScan, bool bInsert)
{
    Q_UNUSED(isScan);
    Q_UNUSED(bInsert);
}

void protocolClient::getReStartUsbQueryTh() {}

void protocolClient::getScanContinueUiResult(bool isEnd)
{
    Q_UNUSED(isEnd);
}

void protocolClient::getStartScanTask(pScannerParam pScan, const bool &bSet, const QString &dstPath,
                                      const QString &deviceInfo)
{
    Q_UNUSED(pScan);
    Q_UNUSED(bSet);
    Q_UNUSED(dstPath);
    Q_UNUSED(deviceInfo);
}
