#include "setting.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"

#include <QCoreApplication>
#include <QPointer>

setting *setting::getInstanceEx()
{
    static QPointer<setting> instance;
    if (!instance) {
        instance = new setting(nullptr);
        // The panel has no parent: it ends with the application's event loop.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance.data(), [] { delete instance.data(); });
    }
    return instance.data();
}

setting::setting(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint) {}

bool setting::init(const QString &strOutPath, const QString &strDevInfo)
{
    Q_UNUSED(strOutPath);
    Q_UNUSED(strDevInfo);
    return true;
}

void setting::getScanParCh(pScannerParam param)
{
    pScanParamCh = param;
}

void setting::getScanParEn(pScannerParam param)
{
    pScanParamEn = param;
}

void setting::getScanSetThenShow(pScannerParam paramEn, pScannerParam paramCh)
{
    pScanParamEn = paramEn;
    pScanParamCh = paramCh;
}

// The choice is kept for the next start; the panel's box shows it once the
// panel has its form.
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

void setting::slotShowScanCounts(QString strSubFix, bool bAdd)
{
    Q_UNUSED(strSubFix);
    Q_UNUSED(bAdd);
}

void setting::slotSetUiIDScanEnabled(bool bEnabled)
{
    Q_UNUSED(bEnabled);
}
