// The scan-settings file writers and the scan tab's apply button.
#include "setting.h"

#include "common/kivLog.h"
#include "common/messagePresenter.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "scanSetFile.h"
#include "settingChoices.h"
#include "ui_setting.h"

namespace {
const QLatin1String kEncryptPdf("encrypt_pdf");
} // namespace

void setting::showNoConfigFileBox(const QString &path)
{
    boxes->information(nullptr, stLanShow.strWarn, stLanShow.strNoConfigFile + QLatin1Char(' ') + path);
}

// Every choice reaches the file at once, one key per change; nothing waits
// for the apply button. The PDF password never goes through here.
bool setting::saveScanSetUiParamStr(QString key, QString value)
{
    const QString path = wekCommon::getScanSetParFilePath();
    AppConfig config(path);
    if (!config.iniConfInit(false, false)) {
        emit sigSendSetErrMsg(stLanShow.strNoConfigFile + QLatin1Char(' ') + path);
        return false;
    }
    emit sendScanSetting(pScanParamEn, pScanParamCh);
    writeScanSetText(config, key, value);
    KIV_LOG_INFO("save scan set {}={}", key, value);
    return true;
}

bool setting::saveScanSetUiParamBool(QString key, bool value)
{
    const QString path = wekCommon::getScanSetParFilePath();
    AppConfig config(path);
    if (!config.iniConfInit(false, false)) {
        showNoConfigFileBox(path);
        return false;
    }
    writeScanSetSwitch(config, key, value);
    KIV_LOG_INFO("save scan set {}={}", key, value);
    return true;
}

bool setting::saveScanSetUiParamInt(QString key, int value)
{
    const QString path = wekCommon::getScanSetParFilePath();
    AppConfig config(path);
    if (!config.iniConfInit(false, false)) {
        showNoConfigFileBox(path);
        return false;
    }
    writeScanSetNumber(config, key, value);
    KIV_LOG_INFO("save scan set {}={}", key, value);
    return true;
}

void setting::on_btnScanArgsSet_clicked()
{
    // The Hb7 choices settle format and password themselves.
    if (!bIsHB7) {
        const QString word = choiceValueAt(mapFileFormat, ui->comFileFormat->currentIndex());
        const QString display = wekCommon::covertScanPramEnToCh(word);
        if (word != kEncryptPdf) {
            pScanParamEn->FileFormat = word;
            pScanParamCh->FileFormat = display;
            pScanParamEn->PdfPassword.clear();
            pScanParamCh->PdfPassword.clear();
            ui->lePassWord->clear();
        } else {
            const QString password = ui->lePassWord->text();
            if (!wekCommon::isMatchRegPwd(password)) {
                KIV_LOG_INFO("pdf password refused");
                boxes->warning(this, stLanShow.strWarn, stLanShow.strPdfPwdRule);
                return;
            }
            pScanParamEn->FileFormat = word;
            pScanParamCh->FileFormat = display;
            pScanParamEn->PdfPassword = password;
            pScanParamCh->PdfPassword = password;
        }
    }
    KIV_LOG_INFO("scan settings applied, format {}", pScanParamEn->FileFormat);
    emit sendScanSetting(pScanParamEn, pScanParamCh);
    hide();
}
