#ifndef WEKCOMMON_H
#define WEKCOMMON_H

// Process-wide store of settings and device facts, and small helpers.
// Everything is static. Every accessor is safe to call from any thread: the
// store is guarded by one mutex held only while a value is copied in or out,
// and every getter returns a copy.

#include "kivCommonDef.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class wekCommon : public QObject
{
    Q_OBJECT
public:
    wekCommon();

    // --- identity of the current device ---
    // Needs exactly three ";"-fields; the name loses its last "."-part.
    static void setDeviceInfo(QString info);
    static QString getDeviceInfo();
    static void setDeviceName(QString name);
    static QString getDeviceName();
    static void setShowServerVersion(QString version);
    static QString getServerVersion();
    static void setDeviceDstMac(QString mac);
    static QString getDeviceDstMac();
    static void setDeviceIsManual(bool isManual);
    static bool getDeviceIsManual();
    static void setScanModeType(QString modeType);
    static QString getDeviceModeType();
    static void setDeviceTestMode(QString yesNo);
    static bool getDeviceIsTestMode();
    static void setDeviceSleepState(QString yesNo);
    static bool getDeviceSleepState();

    // --- language and appearance ---
    static void setLanguageShow(QString language);
    static QString getLanguageShow();
    static void setUiQss(QString useQss);
    static QString getUiQss();
    static void setUiShowOne(QString showOne);
    static QString getUiShowOne();
    static void setUiSkinType(int skin);
    static int getUiSkinType();

    // --- paths and files ---
    static void setLogPath(QString fullPath, QString name);
    static QString getLogPath();
    static QString getLogName();
    static void setLogs(bool on); // false never switches logging off again
    static bool isNeedLogs();
    static void setLogUseSysPath(bool useSysPath);
    static bool getLogUseSysPath();
    static void setCfgUse(QString cfgUse);
    static QString getCfgUse();
    static void setCfgFilePath(QString path);
    static QString getCfgFilePath();
    static void setScanSetParFilePath(QString path);
    static QString getScanSetParFilePath();
    static void setAutoShowJpg(QString autoShow);
    static QString getAutoShowJpg();
    static void setAutoShowPdf(QString autoShow);
    static QString getAutoShowPdf();
    static void setScanContinueFileName(QString name);
    static QString getScanContinueFileName();

    // --- device family lists ("%"-separated model names or USB ids) ---
    static void setHb7(QString list);
    static QString getHb7();
    static void setLq4MulitiScan(QString list);
    static QString getLq4MulitiScan();
    static void setR7700(QString list);
    static QString getR7700();
    static void setWz(QString list);
    static QString getWz();
    static void setR7700Usb(QString list);
    static QString getR7700Usb();
    static void setR7700UsbMultiScan(QString list);
    static QString getR7700UsbMultiScan();

    // --- USB discovery, network discovery, remembered devices ---
    static void setVids(QString vids);
    static QString getVids();
    static void setPids(QString pids);
    static QString getPids();
    static void setSuportUsbs(QMap<QString, QString> usbs);
    static QMap<QString, QString> getSuportUsbs();
    static void setUdpSend(QString query);
    static QString getUdpSend();
    static void setShowAllDevices(QString yesNo);
    static bool getShowAllDevices();
    static void saveManualDevice(QString device);
    static void clearManualDevice();
    static QVector<QString> getManualDevices();

    // --- paper-size and file-format lists ---
    static void setOriSizeTypeNew(QString value);
    static QString getOriSizeTypeNew();
    static void setOriSizeTypeOld(QString value);
    static QString getOriSizeTypeOld();
    static void setOriSizeTypeNewBae(QString value);
    static QString getOriSizeTypeNewBae();
    static void setOriSizeTypeNewDuplex(QString value);
    static QString getOriSizeTypeNewDuplex();
    static void setOriSizeDevicesNew(QString value);
    static QString getOriSizeDevicesNew();
    static void setOriSizeDevicesNewDuplex(QString value);
    static QString getOriSizeDevicesNewDuplex();
    static void setOriSizeDevicesNewBase(QString value);
    static QString getOriSizeDevicesNewBase();
    static void setOriSizeUsbsNew(QString value);
    static QString getOriSizeUsbsNew();
    static void setOriSizeUsbsNewDuplex(QString value);
    static QString getOriSizeUsbsNewDuplex();
    static void setOriSizeUsbsNewBase(QString value);
    static QString getOriSizeUsbsNewBase();
    static void setManualScanNet(QString value);
    static QString getManualScanNet();
    static void setManualScanUsb(QString value);
    static QString getManualScanUsb();
    static void setOriFileFormat(QString value);
    static QString getOriFileFormat();
    static void setOriFileFormatColor(QString value);
    static QString getOriFileFormatColor();
    static void setDeviceColorA3(QString value);
    static QString getDeviceColorA3();

    // --- feature switches ---
    static void setIsSuportDpi1200(QString yesNo);
    static bool getIsSuportDpi1200();
    static void setIsIDScan(QString yesNo);
    static bool getIsIDScan();
    static void setIsManualScanDouble(bool isManual);
    static bool getIsManualScanDouble();
    static void setIsPushScan(QString yesNo);
    static bool getIsPushScan();

    // --- scan-file lists (filled by the helpers below) ---
    static QVector<QString> getScanFilePaths();
    static QVector<QString> getScanJpgFiles();
    static QVector<QString> getManualFilePathFirst();
    static QVector<QString> getManualFilePathEnd();

    // --- screen size ---
    static void setPcWidth(int width);
    static int getPcWidth();
    static void setPcHeight(int height);
    static int getPcHeight();

    // --- small helpers ---
    static int getSystemBits();
    static QString getExeVersion();
    static QString getHostName();
    // A number from a up to b - 1. It serves the push-scan listen port, so
    // the range is also kept within the unprivileged ports 1024 to 65535.
    static int getRandom(int a, int b);
    static bool isMatchRegPwd(const QString &pwd);
    static bool isMatchNewRegPwd(const QString &pwd);

    // --- scan keyword translation ---
    static QString covertScanPramEnToCh(QString text);
    static QString covertScanPramChToEn(QString text);
    static QString covertScanPramEnToRussian(QString text);
    static QString covertScanPramRussianToEn(QString text);

    // --- model-list matching ---
    static bool checkIsRightDevice(QString modelList, QString deviceName);
    // The name as the model lists spell it: "Quelmar." in front, unless the
    // name already holds `makerMark` or is a bare "JT" series name outside
    // the maker's two model series.
    static QString withMakerPrefix(QString deviceName, const QString &makerMark);
    static bool checkIsSafeDevice(QString deviceInfo);

    // --- system probes and waits ---
    static int getSystemType();
    static bool isKylinV10Sp1();
    static bool isLoongarch();
    static QString getMac();
    // Only a dotted IPv4 address is pinged; the wait is bounded.
    static bool isPingOk(QString address);
    // Standard output of the same bounded ping (two echo requests); empty
    // when the address is refused or ping cannot run. Callers judge it by
    // their own rule.
    static QByteArray pingOutput(QString address);
    static void kivSleepMs(int ms);
    // Sends the wake-on-LAN packet for mac to every interface broadcast
    // address, on port 9 or the given port.
    static void wakeOnLAN(QString mac);
    static void wakeOnLAN(QString mac, quint16 port);

    // --- file and scan-list helpers ---
    static bool copyFileToPath(QString src, QString dst, bool cover);
    static bool coverFileToPath(const QVector<QString> &files, QString dstDir, bool clearFirst);
    static bool clearDir(QString path);
    static bool clearVecFiles(const QVector<QString> &files);
    static void delFiles(QVector<QString> files);
    static void saveScanFilePath(QVector<QString> files);
    static void saveScanFilePath(QString file);
    static void clearScanFilePath();
    static void saveIDScanFilePath(QString mergedFile);
    // The joined ID-card picture in place of exactly its two sources in the
    // recorded picture list (other pictures keep their places).
    static void saveIDScanFilePath(QString mergedFile, const QVector<QString> &sources);
    static void saveScanManualFilePathFirst(QVector<QString> files);
    static void saveScanManualFilePathEnd(QVector<QString> files);
};

#endif // WEKCOMMON_H
