// wekCommon: the accessors of the process-wide state store.
#include "wekcommon.h"

#include "kivLog.h"
#include "wekcommon_store_p.h"

#include <QDebug>
#include <QStringList>

// A function-local static is built on the first call, in a thread-safe way. That is when the
// store's defaults, including the copies of the built-in lists, are made.
wekStore &wekState()
{
    static wekStore store;
    return store;
}

// The object has no parent and holds no state of its own. Every instance reads and writes the one
// shared store.
wekCommon::wekCommon() : QObject(nullptr) {}

// Plain text items: stored whole, handed out as copies.
#define WEK_TEXT_ITEM(setter, getter, member)                                              \
    void wekCommon::setter(QString value) { wekWrite(&wekStore::member, std::move(value)); } \
    QString wekCommon::getter() { return wekRead(&wekStore::member); }

// --- identity of the current device ---

void wekCommon::setDeviceInfo(QString info)
{
    KIV_LOG_INFO("setDeviceInfo is {}", info);
    const QStringList fields = info.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // Exactly three ';'-separated fields are needed. Text like "a;b;c;d" is rejected, and the
    // stored info and name stay unchanged.
    if (fields.size() != 3) {
        KIV_LOG_INFO("setDeviceInfo split fail");
        return;
    }
    // The info and the name are written under separate lock holds. A reader in between can see the
    // new info with the old name.
    wekWrite(&wekStore::devcieInfo, info);

    QString name = fields.at(1);
    // A name with at least two dots loses the part after its last dot: "X.Y.Z" becomes "X.Y",
    // while "X.Y" stays as it is.
    if (name.split(QLatin1Char('.'), Qt::KeepEmptyParts).size() >= 3)
        name = name.left(name.lastIndexOf(QLatin1Char('.')));
    // Going through the setter means the derived name is logged as well.
    setDeviceName(name);
}

QString wekCommon::getDeviceInfo() { return wekRead(&wekStore::devcieInfo); }

void wekCommon::setDeviceName(QString name)
{
    KIV_LOG_INFO("setDeviceName is {}", name);
    wekWrite(&wekStore::devcieName, std::move(name));
}

QString wekCommon::getDeviceName() { return wekRead(&wekStore::devcieName); }

// Each of these lines defines a setter and getter pair that copies the whole text in or out under
// the store mutex.
WEK_TEXT_ITEM(setShowServerVersion, getServerVersion, serverVersion)
WEK_TEXT_ITEM(setDeviceDstMac, getDeviceDstMac, devcieMac)

void wekCommon::setDeviceIsManual(bool isManual)
{
    KIV_LOG_INFO("isManualAddDevice is {}", isManual);
    wekWrite(&wekStore::isManualAddDevice, isManual);
}

bool wekCommon::getDeviceIsManual() { return wekRead(&wekStore::isManualAddDevice); }

void wekCommon::setScanModeType(QString modeType)
{
    KIV_LOG_INFO("strScanModeType is {}", modeType);
    wekWrite(&wekStore::strModeType, std::move(modeType));
}

QString wekCommon::getDeviceModeType() { return wekRead(&wekStore::strModeType); }

// wekIsYes ignores case, so "yes" and "Yes" turn the switch on. Any other text, empty included,
// turns it off.
void wekCommon::setDeviceTestMode(QString yesNo) { wekWrite(&wekStore::isTestMode, wekIsYes(yesNo)); }
bool wekCommon::getDeviceIsTestMode() { return wekRead(&wekStore::isTestMode); }

void wekCommon::setDeviceSleepState(QString yesNo)
{
    KIV_LOG_INFO("SleepState is {}", yesNo);
    wekWrite(&wekStore::isFakeSleep, wekIsYes(yesNo));
}

bool wekCommon::getDeviceSleepState()
{
    // isFakeSleep starts as true, so before any set this returns true.
    const bool sleep = wekRead(&wekStore::isFakeSleep);
    KIV_LOG_INFO("GetDeviceSleepState is {}", sleep);
    return sleep;
}

// --- language and appearance ---

void wekCommon::setLanguageShow(QString language)
{
    // Empty text falls back to IS_CHINESE_SHOW, so the stored language is never empty after a set.
    wekWrite(&wekStore::strLanguage, language.isEmpty() ? IS_CHINESE_SHOW : language);
}

QString wekCommon::getLanguageShow() { return wekRead(&wekStore::strLanguage); }

WEK_TEXT_ITEM(setUiQss, getUiQss, strUiShowUseQss)
WEK_TEXT_ITEM(setUiShowOne, getUiShowOne, strUiShowOne)

void wekCommon::setUiSkinType(int skin)
{
    qDebug() << "skin is " << skin;
    wekWrite(&wekStore::iUiSkinType, skin);
}

// The store starts this at 1 until a skin is set.
int wekCommon::getUiSkinType() { return wekRead(&wekStore::iUiSkinType); }

// --- paths and files ---

void wekCommon::setLogPath(QString fullPath, QString name)
{
    // The path and the name change together under one lock hold. The getters each lock separately,
    // though, so a caller reading both can still see a mix.
    wekStore &store = wekState();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.strLogFullPath = std::move(fullPath);
    store.strLogName = std::move(name);
}

QString wekCommon::getLogPath() { return wekRead(&wekStore::strLogFullPath); }
QString wekCommon::getLogName() { return wekRead(&wekStore::strLogName); }

void wekCommon::setLogs(bool on)
{
    // Only true is stored. false is ignored, so once logs are switched on, isNeedLogs stays true
    // for the life of the process.
    if (on)
        wekWrite(&wekStore::isHaveLogs, true);
}

bool wekCommon::isNeedLogs() { return wekRead(&wekStore::isHaveLogs); }

void wekCommon::setLogUseSysPath(bool useSysPath) { wekWrite(&wekStore::isLogUseSysPath, useSysPath); }
bool wekCommon::getLogUseSysPath() { return wekRead(&wekStore::isLogUseSysPath); }

WEK_TEXT_ITEM(setCfgUse, getCfgUse, strCfgUse)

void wekCommon::setCfgFilePath(QString path)
{
    KIV_LOG_INFO("set scan cfg path is {}", path);
    wekWrite(&wekStore::strCfgFilePath, std::move(path));
}

QString wekCommon::getCfgFilePath()
{
    // Every read is logged, so frequent callers fill the log.
    const QString path = wekRead(&wekStore::strCfgFilePath);
    KIV_LOG_INFO("get scan cfg path is {}", path);
    return path;
}

void wekCommon::setScanSetParFilePath(QString path)
{
    KIV_LOG_INFO("scan cfg path is {}", path);
    wekWrite(&wekStore::strScanSetParFile, std::move(path));
}

QString wekCommon::getScanSetParFilePath() { return wekRead(&wekStore::strScanSetParFile); }

WEK_TEXT_ITEM(setAutoShowJpg, getAutoShowJpg, strAutoShowJpg)
WEK_TEXT_ITEM(setAutoShowPdf, getAutoShowPdf, strAutoShowPdf)

void wekCommon::setScanContinueFileName(QString name)
{
    KIV_LOG_INFO("scan continue file name is {}", name);
    wekWrite(&wekStore::strScanContinueFileName, std::move(name));
}

QString wekCommon::getScanContinueFileName() { return wekRead(&wekStore::strScanContinueFileName); }

// --- device family lists ---

WEK_TEXT_ITEM(setHb7, getHb7, hb7)
WEK_TEXT_ITEM(setLq4MulitiScan, getLq4MulitiScan, lq4MultiScan)
WEK_TEXT_ITEM(setR7700, getR7700, r7700)

void wekCommon::setWz(QString list)
{
    KIV_LOG_INFO("wz device is {}", list);
    wekWrite(&wekStore::wz, std::move(list));
}

QString wekCommon::getWz() { return wekRead(&wekStore::wz); }

WEK_TEXT_ITEM(setR7700Usb, getR7700Usb, r7700Usb)
WEK_TEXT_ITEM(setR7700UsbMultiScan, getR7700UsbMultiScan, r7700UsbMultiScan)

// --- USB discovery, network discovery, remembered devices ---

WEK_TEXT_ITEM(setVids, getVids, strVids)
WEK_TEXT_ITEM(setPids, getPids, strPids)

void wekCommon::setSuportUsbs(QMap<QString, QString> usbs) { wekWrite(&wekStore::mapSuportUsbs, std::move(usbs)); }
// The caller gets a copy of the map taken under the lock.
QMap<QString, QString> wekCommon::getSuportUsbs() { return wekRead(&wekStore::mapSuportUsbs); }

WEK_TEXT_ITEM(setUdpSend, getUdpSend, strUdp)

void wekCommon::setShowAllDevices(QString yesNo) { wekWrite(&wekStore::isShowAllDevice, wekIsYes(yesNo)); }
bool wekCommon::getShowAllDevices() { return wekRead(&wekStore::isShowAllDevice); }

void wekCommon::saveManualDevice(QString device)
{
    KIV_LOG_WARN("save manual device is {}", device);
    // Empty names are dropped. The same name given twice is appended twice.
    if (device.isEmpty())
        return;
    wekStore &store = wekState();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.vecManualDevices.append(device);
}

// Clearing means writing an empty vector under the lock.
void wekCommon::clearManualDevice() { wekWrite(&wekStore::vecManualDevices, QVector<QString>()); }
QVector<QString> wekCommon::getManualDevices() { return wekRead(&wekStore::vecManualDevices); }

// --- paper-size and file-format lists ---

WEK_TEXT_ITEM(setOriSizeTypeNew, getOriSizeTypeNew, oriSizeTypeNew)
WEK_TEXT_ITEM(setOriSizeTypeOld, getOriSizeTypeOld, oriSizeTypeOld)
WEK_TEXT_ITEM(setOriSizeTypeNewBae, getOriSizeTypeNewBae, oriSizeTypeNewBae)
WEK_TEXT_ITEM(setOriSizeTypeNewDuplex, getOriSizeTypeNewDuplex, oriSizeTypeNewDuplex)
WEK_TEXT_ITEM(setOriSizeDevicesNew, getOriSizeDevicesNew, oriSizeDevicesNew)
WEK_TEXT_ITEM(setOriSizeDevicesNewDuplex, getOriSizeDevicesNewDuplex, oriSizeDevicesNewDuplex)
WEK_TEXT_ITEM(setOriSizeDevicesNewBase, getOriSizeDevicesNewBase, oriSizeDevicesNewBase)
WEK_TEXT_ITEM(setOriSizeUsbsNew, getOriSizeUsbsNew, oriSizeUsbsNew)
WEK_TEXT_ITEM(setOriSizeUsbsNewDuplex, getOriSizeUsbsNewDuplex, oriSizeUsbsNewDuplex)
WEK_TEXT_ITEM(setOriSizeUsbsNewBase, getOriSizeUsbsNewBase, oriSizeUsbsNewBase)
WEK_TEXT_ITEM(setManualScanNet, getManualScanNet, strManualScanNet)
WEK_TEXT_ITEM(setManualScanUsb, getManualScanUsb, strManualScanUsb)
WEK_TEXT_ITEM(setOriFileFormat, getOriFileFormat, oriFileFormatNew)
WEK_TEXT_ITEM(setOriFileFormatColor, getOriFileFormatColor, oriFileFormatNewColor)
WEK_TEXT_ITEM(setDeviceColorA3, getDeviceColorA3, nameA3Color)

// --- feature switches ---

void wekCommon::setIsSuportDpi1200(QString yesNo) { wekWrite(&wekStore::bIsSuportDpi1200, wekIsYes(yesNo)); }
bool wekCommon::getIsSuportDpi1200() { return wekRead(&wekStore::bIsSuportDpi1200); }

void wekCommon::setIsIDScan(QString yesNo)
{
    KIV_LOG_INFO("id scan is {}", yesNo);
    wekWrite(&wekStore::bIsIDScan, wekIsYes(yesNo));
}

bool wekCommon::getIsIDScan() { return wekRead(&wekStore::bIsIDScan); }

void wekCommon::setIsManualScanDouble(bool isManual)
{
    KIV_LOG_INFO("is manual scan {}", isManual);
    wekWrite(&wekStore::bIsManualScanDouble, isManual);
}

bool wekCommon::getIsManualScanDouble() { return wekRead(&wekStore::bIsManualScanDouble); }

void wekCommon::setIsPushScan(QString yesNo)
{
    KIV_LOG_INFO("push scan is {}", yesNo);
    wekWrite(&wekStore::bIsPushScan, wekIsYes(yesNo));
}

bool wekCommon::getIsPushScan() { return wekRead(&wekStore::bIsPushScan); }

// --- scan-file lists ---

QVector<QString> wekCommon::getScanFilePaths() { return wekRead(&wekStore::vecScanFilePaths); }
// Each list getter returns a copy made under the lock, so the caller can iterate while other
// threads append or clear.
QVector<QString> wekCommon::getScanJpgFiles() { return wekRead(&wekStore::vecScanJpegFiles); }
QVector<QString> wekCommon::getManualFilePathFirst() { return wekRead(&wekStore::vecScanManualJpegFilesFirst); }
QVector<QString> wekCommon::getManualFilePathEnd() { return wekRead(&wekStore::vecScanManualJpegFilesEnd); }

// --- screen size ---

void wekCommon::setPcWidth(int width) { wekWrite(&wekStore::pcWidth, width); }
int wekCommon::getPcWidth() { return wekRead(&wekStore::pcWidth); }
// No range check is made here. The width and height are 0 until set.
void wekCommon::setPcHeight(int height) { wekWrite(&wekStore::pcHeight, height); }
int wekCommon::getPcHeight() { return wekRead(&wekStore::pcHeight); }
