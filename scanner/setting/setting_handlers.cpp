// The choice handlers of the scan tab: a changed choice goes into both
// records and the scan-settings file at once, then the cross-parameter rules
// run. A rule selects an entry in another combo, whose handler runs inside
// that call; selecting the entry already shown does nothing, which ends the
// chain.
#include "setting.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "settingChoices.h"
#include "ui_setting.h"

namespace {
// Protocol words compared with table values. kResolution1200 is compared with the combo's shown
// text instead.
const QLatin1String kYes("yes");
const QLatin1String kNo("no");
const QLatin1String kEncryptPdf("encrypt_pdf");
const QLatin1String kJpeg("jpeg");
const QLatin1String kPdf("pdf");
const QLatin1String kSimplex("simplex");
const QLatin1String kFeeder("feeder");
const QLatin1String kPlaten("platen");
const QLatin1String kLegal("legal");
const QLatin1String kFullColor("fullcolor");
const QLatin1String kResolution1200("1200");
constexpr int kDpi300 = 300;
constexpr int kDpi600 = 600;
} // namespace

// Fills both records from one value: the English record gets the protocol word, the other gets
// that word converted for display.
void setting::recordText(QString KivScannerParam::*field, const QString &value)
{
    pScanParamEn->*field = value;
    pScanParamCh->*field = wekCommon::covertScanPramEnToCh(value);
}

// The common steps. False when the guard stops the handler: a combo being
// emptied (no text) or one whose table is not filled yet.
bool setting::onPlainChoice(QComboBox *combo, const QMap<QString, int> &map, const QString &text,
                            QString KivScannerParam::*field, const QString &key)
{
    if (text.isEmpty() || map.isEmpty())
        return false;
    // The value is read through the table from the current index, not from the shown text. A
    // translated item therefore still yields its protocol word.
    const QString value = choiceValueAt(map, combo->currentIndex());
    recordText(field, value);
    saveScanSetUiParamStr(key, value);
    return true;
}

void setting::on_comExposureMode_currentIndexChanged(const QString &text)
{
    onPlainChoice(ui->comExposureMode, mapExposureMode, text, &KivScannerParam::ExposureMode,
                  QStringLiteral("ExposureMode"));
}

void setting::on_comDuplexDir_currentIndexChanged(const QString &text)
{
    onPlainChoice(ui->comDuplexDir, mapDuplexDir, text, &KivScannerParam::DuplexDir, QStringLiteral("DuplexDir"));
}

void setting::on_comCompression_currentIndexChanged(const QString &text)
{
    onPlainChoice(ui->comCompression, mapCompression, text, &KivScannerParam::Compression,
                  QStringLiteral("Compression"));
}

void setting::on_comCompressionRatio_currentIndexChanged(const QString &text)
{
    onPlainChoice(ui->comCompressionRatio, mapCompressionRatio, text, &KivScannerParam::CompressionRatio,
                  QStringLiteral("CompressionRatio"));
}

void setting::on_comSpecialMode_currentIndexChanged(const QString &text)
{
    onPlainChoice(ui->comSpecialMode, mapSpecialMode, text, &KivScannerParam::SpecialMode,
                  QStringLiteral("SpecialMode"));
}

void setting::on_comOriginalMedium_currentIndexChanged(const QString &text)
{
    onPlainChoice(ui->comOriginalMedium, mapOriginalMedium, text, &KivScannerParam::OriginalMedium,
                  QStringLiteral("OriginalMedium"));
}

void setting::on_comExposureLevel_currentIndexChanged(const QString &text)
{
    if (text.isEmpty() || mapExposureLevel.isEmpty())
        return;
    // The level is taken from the shown number itself. Non-numeric text gives 0.
    const int level = text.toInt();
    pScanParamEn->ExposureLevel = level;
    pScanParamCh->ExposureLevel = level;
    emit sendScanSetting(pScanParamEn, pScanParamCh);
    saveScanSetUiParamStr(QStringLiteral("ExposureLevel"), text);
}

void setting::on_comImpermeability_currentIndexChanged(const QString &text)
{
    if (text.isEmpty() || mapImpermeability.isEmpty())
        return;
    // Only the table word "yes" turns the option on. Any other value, including the empty value
    // for an index missing from the table, turns it off.
    const bool on = choiceValueAt(mapImpermeability, ui->comImpermeability->currentIndex()) == kYes;
    pScanParamEn->Impermeability = on;
    pScanParamCh->Impermeability = on;
    emit sendScanSetting(pScanParamEn, pScanParamCh);
    saveScanSetUiParamBool(QStringLiteral("Impermeability"), on);
}

void setting::on_comPlatenScan_currentIndexChanged(const QString &text)
{
    if (text.isEmpty() || mapNextScanDialog.isEmpty())
        return;
    QString value = choiceValueAt(mapNextScanDialog, ui->comPlatenScan->currentIndex());
    // The R7700 family cannot continue a platen scan.
    const QString name = wekCommon::getDeviceName();
    const QString r7700 = wekCommon::getR7700();
    // Both names must be known before the device match is checked. A match disables the choice and
    // forces "no".
    if (!name.isEmpty() && !r7700.isEmpty() && wekCommon::checkIsRightDevice(r7700, name)) {
        KIV_LOG_INFO("{} scans no continue", name);
        ui->comPlatenScan->setEnabled(false);
        value = kNo;
        // If selecting "no" changes the combo, this handler runs again inside the call. That
        // nested run reaches this branch, finds "no" already shown, and stops the chain.
        selectValue(ui->comPlatenScan, mapNextScanDialog, value);
    }
    const bool on = value == kYes;
    pScanParamEn->NextScanDialog = on;
    pScanParamCh->NextScanDialog = on;
    emit sendScanSetting(pScanParamEn, pScanParamCh);
    saveScanSetUiParamBool(QStringLiteral("NextScanDialog"), on);
}

void setting::on_comResolution_currentIndexChanged(const QString &text)
{
    if (text.isEmpty() || mapResolution.isEmpty())
        return;
    // 1200 dpi is scanned single-sided only.
    if (text == kResolution1200)
        selectValue(ui->comDuplexMode, mapDuplexMode, kSimplex);
    const int dpi = text.toInt();
    pScanParamEn->Resolution = dpi;
    pScanParamCh->Resolution = dpi;
    emit sendScanSetting(pScanParamEn, pScanParamCh);
    saveScanSetUiParamStr(QStringLiteral("Resolution"), text);
    // Runs last, after both records and the file hold the new resolution.
    checkIsSupport600dpi(IS_RESOLUTION);
}

void setting::on_comColorMode_currentIndexChanged(const QString &text)
{
    // When the guard stops the handler, the cross-parameter checks are skipped as well.
    if (!onPlainChoice(ui->comColorMode, mapColorMode, text, &KivScannerParam::ColorMode,
                       QStringLiteral("ColorMode")))
        return;
    checkIsSupport600dpi(IS_COLOR_MODE);
    checkIsSupportBlackJpg(true);
}

void setting::on_comOriginalSource_currentIndexChanged(const QString &text)
{
    if (!onPlainChoice(ui->comOriginalSource, mapOriginalSource, text, &KivScannerParam::OriginalSource,
                       QStringLiteral("OriginalSource")))
        return;
    // The source is copied because the selections below run other handlers, which change the
    // records.
    const QString source = pScanParamEn->OriginalSource;
    // Example: an Hb7 device in Wz mode scanning full colour from the feeder at 600 dpi is moved
    // to 300 dpi. The resolution handler runs inside this call.
    if (bIsHB7 && bIsWzMode && source == kFeeder && pScanParamEn->Resolution >= kDpi600
        && pScanParamEn->ColorMode == kFullColor) {
        KIV_LOG_INFO("wz feeder colour: 300 dpi");
        selectValue(ui->comResolution, mapResolution, kDpi300);
    }
    // Legal paper is not kept for the platen: the size becomes a4, and the size handler then runs
    // with a4.
    if (source == kPlaten && pScanParamEn->OriginalSize == kLegal) {
        KIV_LOG_INFO("legal on the platen: a4");
        selectValue(ui->comOriginalSize, mapOriginalSize, QStringLiteral("a4"));
    }
}

void setting::on_comOriginalSize_currentIndexChanged(const QString &text)
{
    if (!onPlainChoice(ui->comOriginalSize, mapOriginalSize, text, &KivScannerParam::OriginalSize,
                       QStringLiteral("OriginalSize")))
        return;
    // The reverse rule: legal paper from any source other than the feeder shows the message and
    // switches to the feeder. The source handler then sees feeder, so its platen rule does not
    // fire.
    if (pScanParamEn->OriginalSize == kLegal && pScanParamEn->OriginalSource != kFeeder) {
        emit sigSendSetErrMsg(stLanShow.strMsgLegalFeeder);
        selectValue(ui->comOriginalSource, mapOriginalSource, kFeeder);
    }
}

void setting::on_comFileFormat_currentIndexChanged(const QString &text)
{
    if (text.isEmpty() || mapFileFormat.isEmpty())
        return;
    const QString value = choiceValueAt(mapFileFormat, ui->comFileFormat->currentIndex());
    const QString display = wekCommon::covertScanPramEnToCh(value);
    // Only non-Hb7 devices handle the PDF password. If no password is taken, the handler returns
    // before anything is recorded or saved.
    if (!bIsHB7) {
        if (value == kEncryptPdf) {
            if (!takePdfPassword())
                return;
        } else {
            pScanParamEn->PdfPassword.clear();
            pScanParamCh->PdfPassword.clear();
        }
    }
    // Manual duplex joins its pages into one PDF.
    if (value == kJpeg && DuplexModeTmp == IS_DUPLEX_MANUAL)
        selectValue(ui->comDuplexMode, mapDuplexMode, kSimplex);
    pScanParamEn->FileFormat = value;
    pScanParamCh->FileFormat = display;
    saveScanSetUiParamStr(QStringLiteral("FileFormat"), value);
    checkIsSupport600dpi(IS_FILE_FORMAT);
    checkIsSupportBlackJpg(true);
}

void setting::on_comDuplexMode_currentIndexChanged(const QString &text)
{
    if (text.isEmpty() || mapDuplexMode.isEmpty())
        return;
    QString value = choiceValueAt(mapDuplexMode, ui->comDuplexMode->currentIndex());
    // DuplexModeTmp keeps the combo's own word, so the file-format handler can tell manual duplex
    // apart from plain simplex.
    DuplexModeTmp = value;
    if (value == IS_DUPLEX_MANUAL) {
        // The device scans one side at a time; the records say "simplex"
        // while the file remembers the user's manual-duplex choice.
        value = kSimplex;
        DuplexModeTmp = IS_DUPLEX_MANUAL;
        // PDF is selected first, so the file-format handler runs with pdf while DuplexModeTmp
        // already says manual. The texts below are read after that change.
        selectValue(ui->comFileFormat, mapFileFormat, kPdf);
        const QString resolution = ui->comResolution->currentText();
        const QString format = ui->comFileFormat->currentText();
        emit sigSetUiScanDoblueManual(true, format);
        // Manual duplex does not keep 1200 dpi; it steps down to 600.
        if (resolution == kResolution1200)
            selectValue(ui->comResolution, mapResolution, kDpi600);
        if (format == kJpeg)
            selectValue(ui->comFileFormat, mapFileFormat, kPdf);
    } else {
        emit sigSetUiScanDoblueManual(false, ui->comFileFormat->currentText());
    }
    recordText(&KivScannerParam::DuplexMode, value);
    saveScanSetUiParamStr(QStringLiteral("DuplexMode"), DuplexModeTmp == IS_DUPLEX_MANUAL ? IS_DUPLEX_MANUAL : value);
}
