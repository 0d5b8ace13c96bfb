#ifndef WEKCOMMON_STORE_P_H
#define WEKCOMMON_STORE_P_H

// The state behind wekCommon, shared by its source files only.

#include "kivCommonDef.h"

#include <QMap>
#include <QString>
#include <QVector>
#include <mutex>

struct wekStore
{
    // Held only while one value is copied in or out; never while calling out.
    std::mutex mutex;

    QString devcieInfo;
    QString devcieName;
    QString serverVersion;
    QString devcieMac;
    bool isManualAddDevice = false;
    QString strModeType;
    bool isTestMode = false;
    bool isFakeSleep = true;

    QString strLanguage;
    QString strUiShowUseQss;
    QString strUiShowOne;
    int iUiSkinType = 1;

    QString strLogFullPath;
    QString strLogName;
    bool isHaveLogs = false;
    bool isLogUseSysPath = false;
    QString strCfgUse;
    QString strCfgFilePath;
    QString strScanSetParFile;
    QString strAutoShowJpg;
    QString strAutoShowPdf;
    QString strScanContinueFileName;

    // Copies of the built-in lists, made on first use of the store, after
    // every constant exists.
    QString hb7 = DEVICE_NAME_UI_SET_MODEL_HB7;
    QString lq4MultiScan = DEVICE_NAME_LQ4_MODEL_DUPLEX;
    QString r7700 = DEVICE_NAME_R7700_MODEL_DUPLEX;
    QString wz = DEVICE_NAME_WZ_MODEL_DUPLEX;
    QString r7700Usb = DEVICE_NAME_R7700_WIN_USB;
    QString r7700UsbMultiScan = DEVICE_NAME_R7700_USB_MULTI_SCAN;

    QString strVids;
    QString strPids;
    QMap<QString, QString> mapSuportUsbs;
    QString strUdp;
    bool isShowAllDevice = false;
    QVector<QString> vecManualDevices;

    QString oriSizeTypeNew;
    QString oriSizeTypeOld;
    QString oriSizeTypeNewBae;
    QString oriSizeTypeNewDuplex;
    QString oriSizeDevicesNew;
    QString oriSizeDevicesNewDuplex;
    QString oriSizeDevicesNewBase;
    QString oriSizeUsbsNew;
    QString oriSizeUsbsNewDuplex;
    QString oriSizeUsbsNewBase;
    QString strManualScanNet;
    QString strManualScanUsb;
    QString oriFileFormatNew;
    QString oriFileFormatNewColor;
    QString nameA3Color;

    bool bIsSuportDpi1200 = false;
    bool bIsIDScan = false;
    bool bIsManualScanDouble = false;
    bool bIsPushScan = false;

    QVector<QString> vecScanFilePaths;
    QVector<QString> vecScanJpegFiles;
    QVector<QString> vecScanManualJpegFilesFirst;
    QVector<QString> vecScanManualJpegFilesEnd;

    int pcWidth = 0;
    int pcHeight = 0;
};

// The one store of the process, built on first use.
wekStore &wekState();

template <typename T>
T wekRead(T wekStore::*item)
{
    wekStore &store = wekState();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.*item;
}

template <typename T>
void wekWrite(T wekStore::*item, T value)
{
    wekStore &store = wekState();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.*item = std::move(value);
}

// The YES rule of text switches: on exactly when the upper-cased text is "YES".
inline bool wekIsYes(const QString &text)
{
    return text.toUpper() == QLatin1String("YES");
}

#endif // WEKCOMMON_STORE_P_H
