// What each device family can scan: the rules that correct a combination
// after a choice, and the tests that classify the current device.
#include "setting.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "settingChoices.h"
#include "ui_setting.h"

namespace {
constexpr int kColour600 = 600;
} // namespace

void setting::selectValue(QComboBox *combo, const QMap<QString, int> &map, const QString &value)
{
    // Selecting the current entry does nothing, which ends a chain of rules.
    combo->setCurrentIndex(choiceIndexOf(map, value));
}

void setting::selectValue(QComboBox *combo, const QMap<int, int> &map, int value)
{
    combo->setCurrentIndex(choiceIndexOf(map, value));
}

// Hb7-family devices scan colour at 600 dpi and more neither as TIFF nor,
// in Wz mode, from the feeder.
void setting::checkIsSupport600dpi(QString changed)
{
    const QString colour = pScanParamEn->ColorMode;
    const int resolution = pScanParamEn->Resolution;
    const QString format = pScanParamEn->FileFormat;
    const QString source = pScanParamEn->OriginalSource;
    if (wekCommon::getDeviceModeType().isEmpty() || !bIsHB7)
        return;
    if (resolution < kColour600 || colour != QLatin1String("fullcolor"))
        return;

    if (format == QLatin1String("tiff")) {
        if (changed == IS_FILE_FORMAT) {
            KIV_LOG_INFO("600dpi colour tiff: grayscale");
            selectValue(ui->comColorMode, mapColorMode, QStringLiteral("grayscale"));
        } else if (changed == IS_RESOLUTION || changed == IS_COLOR_MODE) {
            KIV_LOG_INFO("600dpi colour tiff: jpeg");
            selectValue(ui->comFileFormat, mapFileFormat, QStringLiteral("jpeg"));
        }
    } else if (bIsWzMode && source == QLatin1String("feeder")) {
        if (changed == IS_RESOLUTION || changed == IS_COLOR_MODE) {
            KIV_LOG_INFO("600dpi colour from the feeder: platen");
            selectValue(ui->comOriginalSource, mapOriginalSource, QStringLiteral("platen"));
        }
    }
}

// Outside the Hb7 family black and white goes into PDF, not JPEG or
// compressed PDF.
void setting::checkIsSupportBlackJpg(bool showMsg)
{
    const QString colour = pScanParamEn->ColorMode;
    const QString format = pScanParamEn->FileFormat;
    if (bIsHB7 || colour != QLatin1String("monochrome"))
        return;
    if (format == QLatin1String("jpeg") || format == QLatin1String("compact_pdf")) {
        KIV_LOG_INFO("black and white {}: pdf", format);
        if (showMsg)
            emit sigSendSetErrMsg(stLanShow.strMsgMonoPdf);
        selectValue(ui->comFileFormat, mapFileFormat, QStringLiteral("pdf"));
    }
}

bool setting::checkIsMultiScan(QString name)
{
    if (wekCommon::checkIsRightDevice(wekCommon::getLq4MulitiScan(), name))
        return true;
    const QString usbId = strUsbId.toUpper();
    if (usbId.isEmpty())
        return false;
    return wekCommon::getR7700UsbMultiScan().contains(usbId);
}

bool setting::checkIsWZModeScan()
{
    const QString modelType = wekCommon::getDeviceModeType();
    const QString name = wekCommon::getDeviceName();
    const QString list = wekCommon::getWz();
    if (wekCommon::checkIsRightDevice(list, modelType))
        return true;
    return wekCommon::checkIsRightDevice(list, name);
}

void setting::set1200Dpi(bool on)
{
    const QString path = wekCommon::getCfgFilePath();
    AppConfig config(path);
    if (!config.iniConfInit(false, false)) {
        showNoConfigFileBox(path);
        return;
    }
    config.beginGroup(QString::fromLatin1(kivcfg::Dpi1200.group));
    config.WriteConfig(QString::fromLatin1(kivcfg::Dpi1200.key), QLatin1String(on ? "yes" : "no"));
    config.endGroup();
}
