// Push scan, ID-card scan and continue-scan switches: a click goes to the
// main window and into the main configuration file; the main window's own
// changes come back into the widgets.
#include "setting.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "ui_setting.h"

namespace {
// Push scan is stored "Yes"/"No", ID-card scan "yes"/"no".
QString pushScanWord(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString idScanWord(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}
} // namespace

void setting::on_chPushScan_clicked()
{
    const bool on = ui->chPushScan->isChecked();
    KIV_LOG_INFO("push scan box {}", on);
    emit sigStartPushScan(on);
    writeMainOption(kivcfg::OpenPushScan, pushScanWord(on));
}

// Push scan stopped by the main window (heartbeat lost): no signal goes back.
void setting::slotSetPushScan(bool bWork)
{
    KIV_LOG_INFO("push scan set to {}", bWork);
    ui->chPushScan->setChecked(bWork);
    writeMainOption(kivcfg::OpenPushScan, pushScanWord(bWork));
}

void setting::on_cbIDScan_clicked()
{
    const bool on = ui->cbIDScan->isChecked();
    KIV_LOG_INFO("id scan box {}", on);
    emit sigScanTips(on);
    wekCommon::setIsIDScan(idScanWord(on));
    writeMainOption(kivcfg::OpenIDScan, idScanWord(on));
}

// Locked while a scan runs; the tick stays.
void setting::slotSetUiIDScanEnabled(bool bEnabled)
{
    ui->cbIDScan->setEnabled(bEnabled);
}

// A continuous scan locks the continue-scan choice while it runs.
void setting::slotSetScanContinue(bool bSet)
{
    if (!bSet)
        ui->comPlatenScan->setEnabled(true);
    else if (pScanParamEn->NextScanDialog)
        ui->comPlatenScan->setEnabled(false);
}
