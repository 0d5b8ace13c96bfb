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

// Opens the scan-settings file (a missing one is created by the write) and
// runs `write` on it. A file that cannot be opened is reported, to the main
// window or in a box of the panel's own, and nothing is written.
bool setting::writeScanSetFile(const std::function<void(AppConfig &)> &write, bool boxOnFailure)
{
    const QString path = wekCommon::getScanSetParFilePath();
    AppConfig config(path);
    if (!config.iniConfInit(false, false)) {
        if (boxOnFailure)
            showNoConfigFileBox(path);
        else
            emit sigSendSetErrMsg(stLanShow.strNoConfigFile + QLatin1Char(' ') + path);
        return false;
    }
    write(config);
    return true;
}

// Every choice reaches the file at once, one key per change; nothing waits
// for the apply button. The PDF password never goes through here.
bool setting::saveScanSetUiParamStr(QString key, QString value)
{
    KIV_LOG_INFO("save scan set {}={}", key, value);
    return writeScanSetFile(
        [&](AppConfig &config) {
            emit sendScanSetting(pScanParamEn, pScanParamCh);
            writeScanSetText(config, key, value);
        },
        false);
}

bool setting::saveScanSetUiParamBool(QString key, bool value)
{
    KIV_LOG_INFO("save scan set {}={}", key, value);
    return writeScanSetFile([&](AppConfig &config) { writeScanSetSwitch(config, key, value); }, true);
}

bool setting::saveScanSetUiParamInt(QString key, int value)
{
    KIV_LOG_INFO("save scan set {}={}", key, value);
    return writeScanSetFile([&](AppConfig &config) { writeScanSetNumber(config, key, value); }, true);
}

// The password of the field goes into both records when it keeps the rule;
// otherwise the rule is shown and nothing changes. It is never logged.
bool setting::takePdfPassword()
{
    const QString password = ui->lePassWord->text();
    if (!wekCommon::isMatchRegPwd(password)) {
        KIV_LOG_INFO("pdf password refused");
        boxes->warning(this, stLanShow.strWarn, stLanShow.strPdfPwdRule);
        return false;
    }
    pScanParamEn->PdfPassword = password;
    pScanParamCh->PdfPassword = password;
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
            if (!takePdfPassword())
                return;
            pScanParamEn->FileFormat = word;
            pScanParamCh->FileFormat = display;
        }
    }
    KIV_LOG_INFO("scan settings applied, format {}", pScanParamEn->FileFormat);
    emit sendScanSetting(pScanParamEn, pScanParamCh);
    hide();
}
