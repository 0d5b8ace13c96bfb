// Language, skin and logging options of the system tab, read back from the
// main configuration file at start-up, and the export of the log files.
#include "setting.h"

#include "common/kivCommonDef.h"
#include "common/kivConfigKeys.h"
#include "common/kivFileCopy.h"
#include "common/kivLog.h"
#include "common/tempScanFolder.h"
#include "common/wekcommon.h"
#include "ofd/zipCommon.h"
#include "protocol/appconfig.h"
#include "ui_setting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QLatin1String kYes("Yes");
const QLatin1String kNo("No");
const char *const kLanguageWords[] = {"chinese", "english", "russian"};
constexpr int kRedSkinIndex = 1;

// The entry's value, or `fallback` when the file does not have it.
QString readOr(AppConfig &config, const kivConfigKey &entry, const QString &fallback)
{
    config.beginGroup(QString::fromLatin1(entry.group));
    const QString value = config.ReadConfig(QString::fromLatin1(entry.key), fallback);
    config.endGroup();
    return value;
}

QString logBaseFolder()
{
    return wekCommon::getLogUseSysPath() ? tempScanFolder() : QCoreApplication::applicationDirPath();
}

// The application's log where start-up put it.
QString applicationLogPath()
{
    const QString placed = wekCommon::getLogPath();
    if (!placed.isEmpty())
        return placed;
    return logBaseFolder() + QStringLiteral("/logs/") + wekCommon::getLogName();
}

// The library writes its log into the same folder as the application's
// (both leave the temporary folder when it is not private), and names it
// "scanCommon.log" there and "kivCommon.log" beside the program.
QString libraryLogPath(const QString &applicationLog)
{
    const QString logs = QDir::cleanPath(QFileInfo(applicationLog).absolutePath());
    const bool inTemp = logs == QDir::cleanPath(tempScanFolder() + QStringLiteral("/logs"));
    return logs + (inTemp ? QStringLiteral("/scanCommon.log") : QStringLiteral("/kivCommon.log"));
}

} // namespace

bool setting::initLogManage()
{
    const QString path = wekCommon::getCfgFilePath();
    AppConfig config(path);
    if (!config.iniConfInit(true, false)) {
        KIV_LOG_ERROR("no config file {}", path);
        showNoConfigFileBox(path);
        return false;
    }
    const QString logManage = kivcfg::read(config, kivcfg::LogManage);
    const QString testModel = kivcfg::read(config, kivcfg::IsTestModel);
    const QString testPicture = kivcfg::read(config, kivcfg::TestModelPic);
    const QString openPushScan = readOr(config, kivcfg::OpenPushScan, kNo);
    const QString openIdScan = kivcfg::read(config, kivcfg::OpenIDScan);
    const QString idScanShow = kivcfg::read(config, kivcfg::IDScanShow);
    KIV_LOG_INFO("log {} test {} push {} id scan {} shown {}", logManage, testModel, openPushScan, openIdScan,
                 idScanShow);
    wekCommon::setIsPushScan(openPushScan);

    // Setting a box's state runs none of the click slots: nothing is written back.
    if (kivcfg::isOn(kivcfg::IDScanShow, idScanShow))
        ui->cbIDScan->setChecked(kivcfg::isOn(kivcfg::OpenIDScan, openIdScan));
    else
        ui->gbIDScan->hide();

    strTestPicPath = QCoreApplication::applicationDirPath() + QLatin1Char('/') + testPicture;
    ui->chLogManage->setChecked(kivcfg::isOn(kivcfg::LogManage, logManage));

    // The test tab is for the Chinese self-test set-up only; it is the last tab.
    if (testModel == kYes && wekCommon::getLanguageShow() == IS_CHINESE_SHOW) {
        ui->chTestMode->setChecked(true);
    } else {
        ui->tabScanTest->setEnabled(false);
        ui->chTestMode->setChecked(false);
        ui->tabWi->removeTab(ui->tabWi->count() - 1);
    }

    if (strConnectType == NET_CONNECT) {
        ui->chPushScan->setEnabled(true);
        ui->chPushScan->setChecked(kivcfg::isOn(kivcfg::OpenPushScan, openPushScan));
    } else {
        ui->chPushScan->setEnabled(false);
    }
    return true;
}

bool setting::writeMainOption(const kivConfigKey &entry, const QString &value)
{
    const QString path = wekCommon::getCfgFilePath();
    AppConfig config(path);
    if (!config.iniConfInit(false, false)) {
        showNoConfigFileBox(path);
        return false;
    }
    KIV_LOG_INFO("set {} {} = {}", entry.group, entry.key, value);
    kivcfg::write(config, entry, value);
    return true;
}

// Language, skin and logging take effect at the next start.
void setting::on_cbLanguage_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    const int last = static_cast<int>(sizeof kLanguageWords / sizeof kLanguageWords[0]) - 1;
    writeMainOption(kivcfg::UiShow, QString::fromLatin1(kLanguageWords[qMin(index, last)]));
}

void setting::on_comSkin_currentIndexChanged(int index)
{
    if (index < 0 || !bTextsReady)
        return;
    writeMainOption(kivcfg::UiSkinType, index == kRedSkinIndex ? QStringLiteral("red") : QStringLiteral("blue"));
}

void setting::on_chLogManage_clicked()
{
    writeMainOption(kivcfg::LogManage, ui->chLogManage->isChecked() ? kYes : kNo);
}

// The export button stays hidden; the slot is kept working for a build
// that shows it.
void setting::on_btnLogOut_clicked()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = chooseFolder(this, stLanShow.strSelectFolder, desktop);
    if (folder.isEmpty()) {
        KIV_LOG_INFO("log export cancelled");
        return;
    }
    exportLogs(folder);
}

// The logs are copied into a private folder of their own, so that nobody
// else can slip a file into the package, and packed from there.
void setting::exportLogs(const QString &folder)
{
    const QString package = folder + QStringLiteral("/scan-log.zip");
    const QString applicationLog = applicationLogPath();
    const QString libraryLog = libraryLogPath(applicationLog);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kivLogOut-XXXXXX"));
    if (!work.isValid()) {
        KIV_LOG_ERROR("no work folder for the log export: {}", work.errorString());
        return;
    }
    for (const QString &log : {applicationLog, libraryLog}) {
        if (!kivfiles::copyFileToPath(log, work.path(), true))
            KIV_LOG_WARN("log {} not copied", log);
    }
    zipCommon packer;
    const bool packed =
        packer.compressOutput(QFile::encodeName(work.path()).constData(), QFile::encodeName(package).constData());
    KIV_LOG_INFO("logs packed into {}: {}", package, packed);
}
