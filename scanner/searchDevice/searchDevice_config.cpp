// searchDevice: which configuration files the program uses, and the
// temporary copies of them.
#include "searchDevice.h"

#include "common/kivConfigKeys.h"
#include "common/kivLog.h"
#include "common/tempScanFolder.h"
#include "common/wekcommon.h"
#include "protocol/appconfig.h"
#include "startupSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qint64 kCopyChunk = 64 * 1024;

// Copies src into folder under its own name. The copy is written to a
// temporary file beside the target and renamed over it, so the next start
// never finds a half-written copy.
bool copyIntoFolder(const QString &src, const QString &folder)
{
    QFile in(src);
    if (!QFileInfo(src).isFile() || !in.open(QIODevice::ReadOnly)) {
        KIV_LOG_INFO("src is not file");
        return false;
    }
    const QString target = folder + QFileInfo(src).fileName();
    KIV_LOG_INFO("copr from {} to {}", src, target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        KIV_LOG_WARN("cannot write {}: {}", target, out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(chunk) != chunk.size())
            break;
    }
    const bool copied = in.error() == QFileDevice::NoError && out.commit();
    if (copied)
        KIV_LOG_INFO("copy dst file ok");
    else
        KIV_LOG_WARN("copy to {} failed", target);
    return copied;
}

// Show/Version of a file: unsigned, or signed read as its unsigned bits;
// anything that is not such a decimal number counts as 0.
bool readVersion(const QString &path, bool asSigned, quint32 *version)
{
    AppConfig config(path);
    if (!config.iniConfInit(true, false))
        return false;
    const QString text = kivcfg::read(config, kivcfg::Version);
    bool ok = false;
    *version = asSigned ? quint32(text.toInt(&ok, 10)) : text.toUInt(&ok, 10);
    if (!ok)
        *version = 0;
    return true;
}

} // namespace

bool searchDevice::initDevices()
{
    initLanguageShow();
    return loadConfiguration(QCoreApplication::applicationDirPath());
}

bool searchDevice::loadConfiguration(const QString &appDir)
{
    const QString mainFile = QStringLiteral("%1/%2").arg(appDir, kivScanConfig);
    const QString scanSetFile = QStringLiteral("%1/%2").arg(appDir, scanSetDefCfg);
    tempScanPath = tempScanFolder() + QLatin1Char('/');
    mainCopyPath = tempScanPath + kivScanConfig;
    scanSetCopyPath = tempScanPath + scanSetDefCfg;
    KIV_LOG_INFO("sys tem path is {}", tempScanPath);

    strCfgUse = wekCommon::getCfgUse();
    KIV_LOG_INFO("cfg use sys tem path is {}", strCfgUse);
    wekCommon::setCfgFilePath(mainFile);
    wekCommon::setScanSetParFilePath(scanSetFile);

    if (!kivcfg::isOn(kivcfg::CfgFileUseSysTempPath, strCfgUse))
        return readSearchSettings(mainFile);
    // Copies in a folder that someone else controls could be planted or
    // changed behind the program's back: use the application's own files.
    if (!tempScanFolderIsPrivate()) {
        KIV_LOG_WARN("temporary copies not used, the configuration of {} is used", appDir);
        return readSearchSettings(mainFile);
    }

    refreshTemporaryCopies(mainFile, scanSetFile);
    wekCommon::setCfgFilePath(mainCopyPath);
    wekCommon::setScanSetParFilePath(scanSetCopyPath);
    KIV_LOG_WARN("cfg is {}", mainCopyPath);
    KIV_LOG_WARN("cfg2 is {}", scanSetCopyPath);
    if (!applyCopyLanguage())
        return false;
    return readSearchSettings(mainCopyPath);
}

void searchDevice::refreshTemporaryCopies(const QString &mainFile, const QString &scanSetFile)
{
    bool cover = true;
    if (QFileInfo::exists(mainCopyPath)) {
        KIV_LOG_INFO("sys temp cfg file is already exit then check version");
        cover = checkCfgFileNeedCover(mainFile, mainCopyPath);
    } else {
        KIV_LOG_INFO("need copy cfg file {} to system temp dir {}", mainFile, tempScanPath);
    }
    const bool scanSetMissing = !QFileInfo::exists(scanSetCopyPath);
    if (scanSetMissing)
        KIV_LOG_INFO("copy sys temp scan set file {} to system temp dir {}", scanSetFile, tempScanPath);
    else
        KIV_LOG_INFO("sys temp scan set file is already exist not do copy");

    // A failed copy shows when the main-file copy is opened.
    if (cover) {
        KIV_LOG_INFO("do copy cfg file to sys temp dir");
        copyIntoFolder(mainFile, tempScanPath);
        copyIntoFolder(scanSetFile, tempScanPath);
    } else if (scanSetMissing) {
        copyIntoFolder(scanSetFile, tempScanPath);
    }
}

bool searchDevice::checkCfgFileNeedCover(QString newPath, QString oldPath)
{
    KIV_LOG_INFO("check is need cover cfg file");
    quint32 newVersion = 0;
    quint32 oldVersion = 0;
    if (!readVersion(newPath, false, &newVersion) || !readVersion(oldPath, true, &oldVersion))
        return false;
    KIV_LOG_INFO("new version is {} old version is {}", newVersion, qint32(oldVersion));
    // Compared unsigned: a negative old version is never overwritten.
    if (oldVersion < newVersion) {
        KIV_LOG_INFO("need cover cfg ini file");
        return true;
    }
    return false;
}

bool searchDevice::applyCopyLanguage()
{
    AppConfig copy(mainCopyPath);
    if (!copy.iniConfInit(true, false)) {
        showWarnBox(QStringLiteral("not find config file ") + mainCopyPath);
        return false;
    }
    const QString language = kivcfg::read(copy, kivcfg::UiShow);
    const QString useQss = kivcfg::read(copy, kivcfg::UiShowUseQss);
    const QString logUseSysPath = kivcfg::read(copy, kivcfg::LogUseSysTempPath);
    const QString skinType = kivcfg::read(copy, kivcfg::UiSkinType);
    const QString logo = kivcfg::read(copy, kivcfg::UiLogo);
    const QString showOne = kivcfg::read(copy, kivcfg::UiShowOne);

    wekCommon::setLanguageShow(language);
    wekCommon::setUiQss(useQss);
    wekCommon::setUiShowOne(showOne);
    // Only switched on here: a "yes" of the application's file stays.
    if (kivcfg::isOn(kivcfg::LogUseSysTempPath, logUseSysPath))
        wekCommon::setLogUseSysPath(true);
    wekCommon::setUiSkinType(startupSettings::skinNumber(skinType, logo));
    KIV_LOG_INFO("strLanguage is  {}", language);
    return true;
}
