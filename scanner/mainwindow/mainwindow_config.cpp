// The main window's two configuration readers and the scan-settings reset.
#include "mainwindow.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/tempScanFolder.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "protocol/protocolclient.h"
#include "scanSetFile.h"
#include "ui_mainwindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

// Help lines for a person editing the scan-settings file; nothing reads them.
const QString kInfosGroup = QStringLiteral("infos");
// One help entry written under the infos group: a key and its UTF-8 text.
struct helpLine
{
    const char *key;
    const char *text;
};
// Written in this order into the infos group by resetIniScanSetCfg.
const helpLine kScanSetHelp[] = {
    {"info", "如需修改---支持如下值"},
    {"ColorMode", "色彩模式-->自动 彩色 灰度 黑白"},
    {"OriginalSource", "原稿来源-->自动 送稿器 玻璃台"},
    {"DuplexMode", "双面模式-->单面 双面"},
    {"Resolution", "分辨率-->100 150 200 300 400 600"},
    {"FileName", "扫描文件名字前缀-->"},
    {"FileFormat", "生成文件后缀-->pdf jpeg tiff"},
    {"ExposureMode", "曝光模式-->文本 文本打印照片 打印照片 文本照片 照片"},
    {"ExposureLevel", "曝光等级-->0 1 2 3 4 5"},
    {"OriginalSize", "原稿尺寸-->自动"},
    {"Compression", "压缩率-->无 mh mmr jpeg"},
    {"CompressionRatio", "压缩等级-->低 中等 高"},
    {"Rotation", "角度-->0度"},
    {"DuplexDir", "翻页方向-->书本 平板"},
    {"SpecialMode", "扫描模式-->无 跳过空白页"},
    {"PdfPassword", ""},
    {"Impermeability", "是否渗透-->是 否"},
    {"OriginalMedium", "原稿介质-->正常1 正常2 厚1 厚2 薄"},
    {"PagesPerFile", "0"},
    {"NextScanDialog", "是否连续平板-->是 否"},
};

// Whether a settings file can be written: the file itself, or its folder
// when the file is not there yet.
bool isWritableFile(const QString &path)
{
    // An existing path must be a regular writable file, so a folder of that name fails; a missing
    // file passes when its folder exists and is writable.
    const QFileInfo file(path);
    if (file.exists())
        return file.isFile() && file.isWritable();
    const QFileInfo folder(file.absolutePath());
    return folder.isDir() && folder.isWritable();
}

} // namespace

// Reads the main configuration into the window's fields and the shared wekCommon state, hiding the
// OCR and port buttons when their keys are off; returns false after a warning box when the file
// cannot be opened.
bool MainWindow::initIniCfg(QString cfgPath)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    KIV_LOG_INFO("desktop_path is {} ", desktop);
    // Output defaults are set before the file is opened, so they hold even when opening fails and
    // false is returned.
    strDefaultOutPutPath = desktop + QStringLiteral("/scan/");
    strOutPutPath = desktop;
    strTempScanPath = tempScanFolder() + QLatin1Char('/');
    // The shared state takes the path before the file is checked.
    wekCommon::setCfgFilePath(cfgPath);

    AppConfig config(cfgPath);
    if (!config.iniConfInit(true, false)) {
        QMessageBox::warning(this, uiText.strTip,
                             uiText.strOpen + QLatin1Char(' ') + cfgPath + QLatin1Char(' ') + uiText.strFail,
                             QMessageBox::Ok);
        return false;
    }

    const QString outPut = kivcfg::read(config, kivcfg::OutPutPath);
    // A configured output path replaces the desktop only when it names an existing folder.
    if (!outPut.isEmpty() && QFileInfo(outPut).isDir())
        strOutPutPath = outPut;
    else
        KIV_LOG_INFO("use desktop path");
    ui->textEditPicPath->setText(strOutPutPath);

    strTestMode = kivcfg::read(config, kivcfg::IsTestModel);
    wekCommon::setDeviceTestMode(strTestMode);
    strTestCfgName = kivcfg::read(config, kivcfg::TestModelCfgName);
    strTestOutPicName = kivcfg::read(config, kivcfg::TestOutPicName);

    strFakeSleep = kivcfg::read(config, kivcfg::IsFakeSleep);
    KIV_LOG_INFO("device sleep mode is {}", strFakeSleep);
    wekCommon::setDeviceSleepState(strFakeSleep);

    strNeedOcr = kivcfg::read(config, kivcfg::IsNeedOcr);
    if (!kivcfg::isOn(kivcfg::IsNeedOcr, strNeedOcr))
        ui->btnOcr->hide();

    strNeedPicTask = kivcfg::read(config, kivcfg::IsNeedPicTask);

    // Push scan starts three seconds after start-up when this says exactly "Yes".
    strOpenPushScan = kivcfg::read(config, kivcfg::OpenPushScan);
    // Cleared on each read; this reader never sets it.
    bIsPushScan = false;

    const QString idScanShow = kivcfg::read(config, kivcfg::IDScanShow);
    const QString openIdScan = kivcfg::read(config, kivcfg::OpenIDScan);
    // The ID-scan keys count only when the show key is on; state 1 then makes the cancel button
    // ignore clicks.
    if (kivcfg::isOn(kivcfg::IDScanShow, idScanShow)) {
        wekCommon::setIsIDScan(openIdScan);
        if (kivcfg::isOn(kivcfg::OpenIDScan, openIdScan))
            iIdScanState = 1;
    } else {
        KIV_LOG_INFO("id scan not show");
    }

    // The connection-choice window gets the word as read, also when the
    // file is rewritten below.
    const QString portUiShow = kivcfg::read(config, kivcfg::PortUiShow);
    strPortChoice = kivcfg::read(config, kivcfg::DeviceType);
    if (!kivcfg::isOn(kivcfg::PortUiShow, portUiShow)) {
        ui->btnPort->hide();
        KIV_LOG_INFO("not use port ui");
        // With the port window off, the device type in the file is rewritten to a fixed value.
        kivcfg::write(config, kivcfg::DeviceType, QString::fromLatin1(kivcfg::DeviceTypeWithoutPortUi));
    }
    return true;
}

// Fills pScanParam from the scan-settings file, then builds the display copy in pScanParamCh from
// it; each is sent out right after it is filled.
bool MainWindow::initIniScanSetCfg(QString path)
{
    AppConfig config(path);
    if (!config.iniConfInit(true, false)) {
        KIV_LOG_INFO("not find {}", path);
        // A missing settings file also stops the controller's query thread and forgets the
        // controller before the warning box.
        if (pProtocol) {
            pProtocol->exitWithStopThQuery();
            pProtocol = nullptr;
        }
        QMessageBox::warning(nullptr, uiText.strWarn,
                             uiText.strOpen + QLatin1Char(' ') + path + QLatin1Char(' ') + uiText.strFail,
                             QMessageBox::Ok);
        return false;
    }
    // The PDF password is read like every other key and never logged.
    readScanSetFile(config, *pScanParam);
    emit sendScanParEn(pScanParam);
    makeDisplayRecord(*pScanParam, *pScanParamCh);
    emit sendScanParCh(pScanParamCh);
    return true;
}

// Rewrites the scan-settings file with defaults followed by the help group; the writability check
// comes first, so an unwritable file fails before anything is written.
bool MainWindow::resetIniScanSetCfg()
{
    const QString path = wekCommon::getScanSetParFilePath();
    AppConfig config(path);
    if (!isWritableFile(path) || !config.iniConfInit(false, false)) {
        KIV_LOG_WARN("打开 {} fail", path);
        QMessageBox::warning(this, uiText.strTip,
                             uiText.strOpen + QLatin1Char(' ') + path + QLatin1Char(' ') + uiText.strFail,
                             QMessageBox::Ok);
        return false;
    }
    // The defaults leave the PDF password empty.
    writeScanSetDefaults(config);
    config.beginGroup(kInfosGroup);
    // Each help line lands as key=text in the infos group, after the default settings.
    for (const helpLine &line : kScanSetHelp)
        config.WriteConfig(QString::fromLatin1(line.key), QString::fromUtf8(line.text));
    config.endGroup();
    return true;
}
