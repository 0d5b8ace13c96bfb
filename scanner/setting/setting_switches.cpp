// Push scan, ID-card scan and continue-scan switches.
#include "setting.h"

void setting::slotSetPushScan(bool bWork)
{
    Q_UNUSED(bWork);
}

void setting::slotSetScanContinue(bool bSet)
{
    Q_UNUSED(bSet);
}

void setting::slotSetUiIDScanEnabled(bool bEnabled)
{
    Q_UNUSED(bEnabled);
}

void setting::on_chPushScan_clicked() {}

void setting::on_cbIDScan_clicked() {}
