// Push scan, ID-card scan and continue-scan switches.
#include "setting.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"

// The choice is kept for the next start.
void setting::slotSetPushScan(bool bWork)
{
    AppConfig config(wekCommon::getCfgFilePath());
    if (!config.iniConfInit(true, false)) {
        KIV_LOG_WARN("push scan switch not kept: no config file {}", wekCommon::getCfgFilePath());
        return;
    }
    kivcfg::write(config, kivcfg::OpenPushScan, bWork ? QStringLiteral("Yes") : QStringLiteral("No"));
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
