// The main window's two configuration readers.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "protocol/protocolclient.h"
#include "scanSetFile.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {
bool isYes(const QString &word)
{
    return word.toUpper() == QLatin1String("YES");
}
} // namespace

bool MainWindow::initIniCfg(QString cfgPath)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    KIV_LOG_INFO("desktop_path is {} ", desktop);
    strDefaultOutPutPath = desktop + QStringLiteral("/scan/");
    strOutPutPath = strDefaultOutPutPath;
    wekCommon::setCfgFilePath(cfgPath);

    AppConfig config(cfgPath);
    if (!config.iniConfInit(true, false)) {
        QMessageBox::warning(this, uiText.strTip,
                             uiText.strOpen + QLatin1Char(' ') + cfgPath + QLatin1Char(' ') + uiText.strFail,
                             QMessageBox::Ok);
        return false;
    }

    config.beginGroup(QStringLiteral("Log"));
    const QString outPut = config.ReadConfig(QStringLiteral("OutPutPath"), QString());
    config.endGroup();
    if (!outPut.isEmpty() && QFileInfo(outPut).isDir())
        strOutPutPath = outPut;
    else
        KIV_LOG_INFO("use desktop path");
    ui->textEditPicPath->setText(strOutPutPath);

    config.beginGroup(QStringLiteral("Test"));
    strTestMode = config.ReadConfig(QStringLiteral("IsTestModel"), QStringLiteral("No"));
    strTestCfgName = config.ReadConfig(QStringLiteral("TestModelCfgName"), QStringLiteral("config.json"));
    strTestOutPicName = config.ReadConfig(QStringLiteral("TestOutPicName"), QStringLiteral("scanTestOut.jpg"));
    config.endGroup();
    wekCommon::setDeviceTestMode(strTestMode);

    config.beginGroup(QStringLiteral("Sleep"));
    strFakeSleep = config.ReadConfig(QStringLiteral("IsFakeSleep"), QString());
    config.endGroup();
    KIV_LOG_INFO("device sleep mode is {}", strFakeSleep);
    wekCommon::setDeviceSleepState(strFakeSleep);

    config.beginGroup(QStringLiteral("Ocr"));
    strNeedOcr = config.ReadConfig(QStringLiteral("isNeedOcr"), QString());
    config.endGroup();
    if (strNeedOcr.toUpper() == QLatin1String("NO"))
        ui->btnOcr->hide();

    config.beginGroup(QStringLiteral("PicTask"));
    strNeedPicTask = config.ReadConfig(QStringLiteral("IsNeedPicTask"), QString());
    config.endGroup();

    config.beginGroup(QStringLiteral("PushScan"));
    strOpenPushScan = config.ReadConfig(QStringLiteral("OpenPushScan"), QString());
    config.endGroup();
    bIsPushScan = false;

    config.beginGroup(QStringLiteral("IDScan"));
    const QString idScanShow = config.ReadConfig(QStringLiteral("IDScanShow"), QStringLiteral("no"));
    const QString openIdScan = config.ReadConfig(QStringLiteral("OpenIDScan"), QStringLiteral("no"));
    config.endGroup();
    if (isYes(idScanShow)) {
        wekCommon::setIsIDScan(openIdScan);
        if (isYes(openIdScan))
            iIdScanState = 1;
    } else {
        KIV_LOG_INFO("id scan not show");
    }

    config.beginGroup(QStringLiteral("Devices"));
    const QString portUiShow = config.ReadConfig(QStringLiteral("portUiShow"), QString());
    strPortChoice = config.ReadConfig(QStringLiteral("deviceType"), QString());
    if (portUiShow.toUpper() == QLatin1String("NO")) {
        ui->btnPort->hide();
        KIV_LOG_INFO("not use port ui");
        config.WriteConfig(QStringLiteral("deviceType"), QStringLiteral("autoIp"));
    }
    config.endGroup();
    return true;
}

bool MainWindow::initIniScanSetCfg(QString path)
{
    AppConfig config(path);
    if (!config.iniConfInit(true, false)) {
        KIV_LOG_INFO("not find {}", path);
        if (pProtocol) {
            pProtocol->exitWithStopThQuery();
            pProtocol = nullptr;
        }
        QMessageBox::warning(nullptr, uiText.strWarn,
                             uiText.strOpen + QLatin1Char(' ') + path + QLatin1Char(' ') + uiText.strFail,
                             QMessageBox::Ok);
        return false;
    }
    readScanSetFile(config, *pScanParam);
    emit sendScanParEn(pScanParam);
    makeDisplayRecord(*pScanParam, *pScanParamCh);
    emit sendScanParCh(pScanParamCh);
    return true;
}

bool MainWindow::resetIniScanSetCfg()
{
    return false;
}
