// protocolClient: the scan task (pool thread): the request built from the
// caller's record by the device family's rules, the exchange, the release
// of a network client, and the conversions of what was received.
#include "protocolclient.h"
#include "taskCount.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/outputFolder.h"
#include "common/wekcommon.h"

#include "kivmfpclinet.h"

namespace {
constexpr int kDpi1200 = 1200;
constexpr int kDpi600 = 600;
const QString kJpeg = QStringLiteral("jpeg");
} // namespace

QVector<QString> protocolClient::startScanTh(KivScannerParam *pScan, const bool &bSet, const QString &dstPath,
                                             const QString &deviceInfo)
{
    const taskCount counted(iScanTasks);
    bScanStarted = true;
    bCancelAsked = false;
    strDstPath = dstPath;
    if (deviceInfo.isEmpty()) {
        emit sigSendErrMsgShowUi(stLanguageShow.strNotConnected, -1);
        return {};
    }
    if (bShutDown) {
        KIV_LOG_WARN("scan task not started: the program is closing");
        return {};
    }
    if (!pScan) {
        KIV_LOG_ERROR("scan task without a scan record");
        return {};
    }
    if (!makeOutputFolder(dstPath))
        return {};
    iSafeDevice = wekCommon::checkIsSafeDevice(strDevInfo) ? 1 : 0;
    if (bSet)
        buildScanRequest(*pScan);
    else
        buildPreviewRequest(*pScan);

    const bool scanned = _start();
    // A network scan's own client goes here, on the thread whose exchange
    // made it (the end of the exchange may have released it already).
    releaseScanClientHere("scan task del client");
    if (!scanned || bShutDown) {
        bPdfToJpg = false;
        return {};
    }
    return convertReceivedFiles(*pScan);
}

bool protocolClient::makeOutputFolder(const QString &folder)
{
    QString reason;
    if (outputFolder::make(folder, &reason))
        return true;
    KIV_LOG_ERROR("output folder {} missing and not creatable: {}", folder, reason);
    emit sigSendErrMsgShowUi(stLanguageShow.strOutputFolderFail + folder, -1);
    return false;
}

void protocolClient::buildScanRequest(KivScannerParam &record)
{
    KivMfpScanStartParam &request = *pScanStartParam;
    request.ClientVersion = record.ClientVersion;
    request.ColorMode = record.ColorMode;
    request.Compression = record.Compression;
    request.DuplexDir = record.DuplexDir;
    request.DuplexMode = record.DuplexMode;
    request.ExposureLevel = record.ExposureLevel;
    request.ExposureMode = record.ExposureMode;
    request.Rotation = record.Rotation;
    request.FileName = record.FileName;
    request.FileFormat = record.FileFormat;
    // The device delivers no BMP or PNG: those are converted from JPEG. Its
    // word for JPEG is "jpeg"; a "jpg" record (an older settings file) asks
    // for the same pages, all of which come back.
    if (record.FileFormat == QLatin1String("bmp") || record.FileFormat == QLatin1String("png")
        || record.FileFormat == QLatin1String("jpg"))
        request.FileFormat = kJpeg;
    request.Resolution = record.Resolution;
    request.OriginalSize = record.OriginalSize;
    // Hb7 devices send JPEG pages; the PDF is assembled here afterwards.
    if (isHb7Device() && record.FileFormat == QLatin1String("pdf"))
        request.FileFormat = kJpeg;
    request.OriginalSource = record.OriginalSource;
    request.PagesPerFile = record.PagesPerFile;
    request.PdfPassword = record.PdfPassword;
    request.SpecialMode = record.SpecialMode;
    request.Impermeability = record.Impermeability;
    request.OriginalMedium = record.OriginalMedium;
    const bool r7700 = deviceType == 2 || deviceType == 4;
    request.NextScanDialog = r7700 ? false : record.NextScanDialog;
    if (record.Resolution == kDpi1200)
        request.Resolution = kDpi600;
    if (wekCommon::getIsIDScan()) {
        request.NextScanDialog = false;
        request.FileFormat = kJpeg;
        record.FileFormat = kJpeg;
        request.OriginalSource = QStringLiteral("platen");
        if (request.Resolution == kDpi1200)
            request.Resolution = kDpi600;
    }
    // CompressionRatio keeps the request's own value.
}

void protocolClient::buildPreviewRequest(const KivScannerParam &record)
{
    KivMfpScanStartParam &request = *pScanStartParam;
    request.ClientVersion = QStringLiteral("wek");
    request.ColorMode = QStringLiteral("auto");
    request.Compression = QStringLiteral("none");
    request.OriginalSource = QStringLiteral("platen");
    request.OriginalSize = QStringLiteral("a4");
    request.Resolution = 100;
    request.ExposureMode = QStringLiteral("text");
    request.ExposureLevel = 0;
    request.DuplexDir = QStringLiteral("book");
    request.Rotation = QStringLiteral("rot_off");
    request.FileName = record.FileName;
    request.FileFormat = QStringLiteral("tiff");
    request.SpecialMode = QStringLiteral("none");
    request.PagesPerFile = 0;
    request.Impermeability = false;
    request.OriginalMedium = QStringLiteral("Normal1");
    request.NextScanDialog = false;
    request.PdfPassword.clear();
}

QVector<QString> protocolClient::startScan(KivScannerParam *, const bool &, const QString &, const QString &)
{
    bCancelAsked = false;
    return {};
}
