// protocolClient: what the user is told when a scan ends with an error code.
#include "protocolclient.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

#include "kivmfpclinet.h"
#include "kivutil.h"

namespace {
constexpr int kBusyUsb = -30000001;
constexpr int kOperationFailed = 262;
constexpr int kFileNotMade = 1283;
constexpr int kFileMissing = 6;
constexpr int kCancelled = 9;
constexpr int kScanNotStarted = 268;
constexpr int kCancelSettleMs = 100;
const QString kJamSize = QStringLiteral("JAM");
// Pages named one by one in a box; more are counted.
constexpr int kStoredPagesNamed = 20;
} // namespace

bool protocolClient::reportScanFailure(KivMfpClinet *client, KivMfpGetFileResult &reply)
{
    const int code = reply.ErrorCode;
    const QString message = composeFailureMessage(client, reply);
    if (pScanStartParam->OriginalSize == kJamSize) {
        emit sigSendErrMsgShowUi(stLanguageShow.strFeederJam, -1);
        emit sendScanErrorCode(stLanguageShow.strRun, message);
        return false;
    }
    if (code == kScanNotStarted) {
        emit sendScanErrorCode(stLanguageShow.strDisconnect, message);
        return true;
    }
    emit sigSendErrMsgShowUi(message, code);
    emit sendScanErrorCode(stLanguageShow.strRun, message);
    return false;
}

QString protocolClient::storedPagesLine() const
{
    // The pages stay in the folder but are not shown: the user learns which
    // of them came in before the scan stopped.
    if (vecScanFiles.isEmpty())
        return stLanguageShow.strNoPageStored;
    QStringList names;
    for (int i = 0; i < vecScanFiles.size() && i < kStoredPagesNamed; ++i)
        names << QFileInfo(vecScanFiles.at(i)).fileName();
    if (vecScanFiles.size() > kStoredPagesNamed)
        names << QStringLiteral("... (%1)").arg(vecScanFiles.size());
    return stLanguageShow.strPagesStored + names.join(QStringLiteral(", "));
}

QString protocolClient::composeFailureMessage(KivMfpClinet *client, KivMfpGetFileResult &reply)
{
    const int code = reply.ErrorCode;
    QString converted = covertDescription(code, reply.Description);
    if (code == KIV_ERR_LOCAL_WRITE) {
        // The cause lies on this computer: the system's text and the folder,
        // in every language, and nothing that sends the user to the device.
        return stLanguageShow.strErrCode + QLatin1Char(':') + QString::number(code) + QLatin1Char(' ')
               + stLanguageShow.strInfo + QLatin1Char(':') + converted + QStringLiteral(": ") + reply.Description
               + QStringLiteral(" (") + reply.ErrorDetails + QLatin1Char(')') + QLatin1Char('\n')
               + storedPagesLine();
    }
    if (code == kBusyUsb) {
        KIV_LOG_ERROR("usb device busy do");
        converted += QLatin1Char(' ') + reply.Description;
    }
    if (strShow == IS_RUSSIAN_SHOW) {
        reply.ErrorDetails.clear();
        reply.Description = converted;
    } else if (strShow == IS_ENGLISH_SHOW) {
        reply.Description = converted;
    } else if (converted != reply.Description) {
        reply.Description = converted + QLatin1Char(' ') + reply.Description;
    }

    QString suffix;
    const KivMfpScanStartParam &request = *pScanStartParam;
    if (code == kOperationFailed) {
        suffix = QLatin1Char(' ') + stLanguageShow.strCheckDevice;
    } else if (code == kFileNotMade) {
        // The device keeps a task it could not finish: cancel it (network only;
        // on USB the link is released at the end of the scan).
        KivUtil::SleepMs(kCancelSettleMs);
        const QString taskId = client->getScanTaskID();
        if (strConnectType == NET_CONNECT) {
            const std::unique_ptr<KivMfpBaseResult> cancel(client->CancelScan(taskId));
            if (cancel)
                KIV_LOG_INFO("cancel after failed file: {} {} {}", cancel->ErrorCode, cancel->Description,
                             cancel->ErrorDetails);
            else
                KIV_LOG_INFO("cancel after failed file got no reply");
        }
    } else if (code == kFileMissing) {
        const QString &source = request.OriginalSource;
        const QString &hint = source == QLatin1String("platen")   ? stLanguageShow.strGlassHint
                              : source == QLatin1String("feeder") ? stLanguageShow.strFeederHint
                                                                  : stLanguageShow.strPrinterHint;
        reply.Description += QLatin1Char(' ') + hint;
    } else if (code == kCancelled && request.SpecialMode == QLatin1String("blank_page_skip")) {
        reply.Description += stLanguageShow.strAllBlankHint;
    }
    if (reply.ErrorDetails.isEmpty() && code == kCancelled)
        suffix = QLatin1Char(' ') + stLanguageShow.strTaskCanceled;

    return stLanguageShow.strErrCode + QLatin1Char(':') + QString::number(code) + QLatin1Char(' ')
           + stLanguageShow.strInfo + QLatin1Char(':') + reply.Description + QLatin1Char(' ') + reply.ErrorDetails
           + suffix;
}
