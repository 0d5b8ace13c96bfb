// Settings-panel bridge and scan-set templates.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "framelessWindow.h"
#include "protocol/appconfig.h"
#include "protocol/protocolclient.h"
#include "scanSetFile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>

namespace {
const QLatin1String kEncryptPdf("encrypt_pdf");
// The self-test words the window keeps.
const QString TEST_MODE_OPEN = QStringLiteral("YES");
const QString TEST_MODE_OFF = QStringLiteral("NO");
const QLatin1String kTemplateSuffix("ini");

// Help texts of a template for a person who edits it by hand; nothing reads them.
const QString kTemplateHelpGroup = QStringLiteral("infos");
struct templateHelpLine
{
    const char *key;
    const char *text;
};
const templateHelpLine kTemplateHelp[] = {
    {"info", "如需修改---支持如下值"},
    {"ColorMode", "色彩模式-->自动 彩色 灰度 黑白--auto fullcolor grayscale monochrome"},
    {"OriginalSource", "原稿来源-->自动 送稿器 玻璃台--feeder platen"},
    {"DuplexMode", "双面模式-->单面 双面--simplex duplex"},
    {"Resolution", "分辨率-->100 150 200 300 400 600"},
    {"FileName", "扫描文件名字前缀-->"},
    {"FileFormat", "生成文件后缀-->pdf jpeg tiff"},
    {"ExposureMode", "曝光模式-->text text_print_photo print_photo text_photo photo"},
    {"ExposureLevel", "曝光等级-->0 1 2 3 4 5"},
    {"OriginalSize", "原稿尺寸-->自动 auto a4 a5,a5_r,b5,b5_r,a4,a4_r,b4,a3,8k,16k,16k_"},
    {"Compression", "压缩率-->无 mh mmr jpeg"},
    {"CompressionRatio", "压缩等级-->低 中等 高--low middle high"},
    {"Rotation", "角度-->0度-rot_off"},
    {"DuplexDir", "翻页方向-->书本 平板-book tablet"},
    {"SpecialMode", "扫描模式-->无 跳过空白页--blank_page_skip"},
    {"PdfPassword", ""},
    {"Impermeability", "是否渗透-->是 否"},
    {"OriginalMedium", "原稿介质-->正常1 正常2 厚1 厚2 薄--Normal1 Hou1 bao"},
    {"PagesPerFile", "0"},
    {"NextScanDialog", "是否连续平板-->是 否-yes no"},
};

// The settings panel opens centred over the main window (over the screen
// while the window is not shown), on the screen, above other windows.
void showSettingPanel(QWidget *panel, const QWidget *window, const QRect &fallbackScreen)
{
    if (!panel)
        return;
    const QScreen *screen = window->isVisible() ? QGuiApplication::screenAt(window->frameGeometry().center()) : nullptr;
    const QRect available = screen ? screen->availableGeometry() : fallbackScreen;
    framelessWindow::showCentred(panel, window->isVisible() ? window->frameGeometry() : available, available);
    panel->raise();
}
} // namespace

void MainWindow::getCutSize(QRect rec, QSize size)
{
    // An invalid region leaves a pending crop as it was.
    rectCut = rec;
    if (!rec.isValid())
        return;
    bCutRectSet = true;
    sizeCutPreview = size;
}

void MainWindow::getPicName(QString str, PicNameInfos picInfos)
{
    strPicNamePrefix = str;
    picNameInfos = picInfos;
}

void MainWindow::getTestMode(bool testMode)
{
    strTestMode = testMode ? TEST_MODE_OPEN : TEST_MODE_OFF;
    wekCommon::setDeviceTestMode(strTestMode);
    if (!pProtocol)
        return;
    pProtocol->setTestMode(testMode);
    if (testMode)
        pProtocol->stopQueryTh();
    else
        pProtocol->startQueryTh();
}

void MainWindow::slotGetSetUiMsgShow(QString str)
{
    QMessageBox::warning(nullptr, uiText.strWarn, str, QMessageBox::Ok);
}

void MainWindow::getScanerSetting(pScannerParam param, pScannerParam paramCh)
{
    // The panel edits the records it was given, this window's own; records
    // of another window are not this one's to take or change.
    if (!param || param != pScanParam || paramCh != pScanParamCh) {
        KIV_LOG_WARN("scan settings of other records, not taken");
        return;
    }
    if (param->FileFormat != kEncryptPdf) {
        param->PdfPassword.clear();
        paramCh->PdfPassword.clear();
    } else if (!wekCommon::isMatchRegPwd(param->PdfPassword)) {
        // The panel has told the user; the scan start refuses this password.
        KIV_LOG_WARN("pdf password does not follow the rule, scan settings not taken");
        return;
    }
    bScanSetReceived = true;
    if (pPushRecv)
        emit sigUpdatePushScanFileName(pScanParam->FileName);
}

bool MainWindow::refuseBadPdfPassword()
{
    if (!pScanParam || pScanParam->FileFormat != kEncryptPdf || wekCommon::isMatchRegPwd(pScanParam->PdfPassword))
        return false;
    KIV_LOG_WARN("pdf password does not follow the rule, scan refused");
    QMessageBox::warning(this, uiText.strWarn, uiText.strPdfPwdRule, QMessageBox::Ok);
    return true;
}

void MainWindow::on_btnScanSet_clicked()
{
    showSettingPanel(pSetting, this, rectScreen);
}

void MainWindow::on_btnSet_clicked()
{
    showSettingPanel(pSetting, this, rectScreen);
}

void MainWindow::on_btnOpenCfg_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("open image file"), QStringLiteral("./"),
                                                      tr("Image files(*.ini);;All files (*.*)"));
    if (path.isEmpty()) {
        QMessageBox::warning(this, uiText.strTip, uiText.strOpenConfigFail, QMessageBox::Ok);
        return;
    }
    KIV_LOG_INFO("load scan set template {}", path);
    const QString failText = uiText.strOpen + QLatin1Char(' ') + path + QLatin1Char(' ') + uiText.strFileFail;
    {
        AppConfig config(path);
        // An unreadable file would read as empty and reset the switches.
        if (!QFileInfo(path).isReadable() || !config.iniConfInit(true, false)) {
            QMessageBox::warning(this, uiText.strTip, failText, QMessageBox::Ok);
            return;
        }
        readScanSetOver(config, *pScanParam);
    }
    // A template may hold protocol words or display words: the display
    // record is made from what was read (display words pass through), then
    // the protocol record gets protocol words. The panel is shown the
    // records only then: it puts a value it does not offer back into the
    // records as its first choice, which would undo a display word.
    makeDisplayRecord(*pScanParam, *pScanParamCh);
    useProtocolWords(*pScanParam);
    emit senScanSetToShow(pScanParam, pScanParamCh);
}

void MainWindow::on_btnSaveCfg_clicked()
{
    if (!bScanSetReceived) {
        QMessageBox::warning(this, uiText.strMessage, uiText.strSetParamFirst, QMessageBox::Ok);
        return;
    }
    const QString startDir =
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/ScanSetCfg");
    QString path = QFileDialog::getSaveFileName(this, uiText.strChooseSaveName, startDir,
                                                uiText.strConfigFile + QStringLiteral("(*.ini)"));
    if (path.isEmpty()) {
        QMessageBox::warning(this, uiText.strTip, uiText.strNotSaveOptions, QMessageBox::Ok);
        return;
    }
    if (QFileInfo(path).suffix() != kTemplateSuffix)
        path += QLatin1Char('.') + kTemplateSuffix;
    KIV_LOG_INFO("save scan set template {}", path);

    bool written = false;
    {
        // A new file: the template holds only what follows.
        AppConfig config(path);
        if (config.iniConfInit(false, true)) {
            writeScanSetRecord(config, *pScanParam);
            config.beginGroup(kTemplateHelpGroup);
            for (const templateHelpLine &line : kTemplateHelp)
                config.WriteConfig(QString::fromLatin1(line.key), QString::fromUtf8(line.text));
            config.endGroup();
            written = config.sync();
        }
    }
    if (!written) {
        KIV_LOG_WARN("scan set template {} not written", path);
        QMessageBox::warning(this, uiText.strTip,
                             uiText.strCreate + QStringLiteral("  ") + path + QLatin1Char(' ') + uiText.strFileFail,
                             QMessageBox::Ok);
        return;
    }
    QMessageBox::warning(this, uiText.strTip,
                         uiText.strScan + uiText.strConfigFile + uiText.strSaveIn + QLatin1Char(' ') + path,
                         QMessageBox::Ok);
}
