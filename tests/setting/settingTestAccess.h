#ifndef SETTINGTESTACCESS_H
#define SETTINGTESTACCESS_H

// What the tests read and drive inside the settings panel.
#include "setting/setting.h"

#include <QPoint>

class settingTestAccess
{
public:
    // A panel of its own, outside the process-wide one.
    static setting *make() { return new setting(nullptr); }
    static const stSetUiLanguageShow &texts(const setting &s) { return s.stLanShow; }
    static QString connectType(const setting &s) { return s.strConnectType; }
    static QString usbId(const setting &s) { return s.strUsbId; }
    static QString outPath(const setting &s) { return s.strOutPath; }
    static bool wzMode(const setting &s) { return s.bIsWzMode; }
    static QString duplexTmp(const setting &s) { return s.DuplexModeTmp; }
    static pScannerParam scanRecord(const setting &s) { return s.pScanParamEn; }
    static pScannerParam displayRecord(const setting &s) { return s.pScanParamCh; }
    static const QMap<QString, int> &fileFormats(const setting &s) { return s.mapFileFormat; }
    static const QMap<QString, int> &duplexModes(const setting &s) { return s.mapDuplexMode; }
    static const QMap<QString, int> &sizes(const setting &s) { return s.mapOriginalSize; }
    static const QMap<QString, int> &colourModes(const setting &s) { return s.mapColorMode; }
    static const QMap<int, int> &resolutions(const setting &s) { return s.mapResolution; }

    static int sizeKind(setting &s) { return s.checkIsOriSizeNew(); }
    static bool multiScan(setting &s, const QString &name) { return s.checkIsMultiScan(name); }
    static bool wzModeScan(setting &s) { return s.checkIsWZModeScan(); }
    static void set1200Dpi(setting &s, bool on) { s.set1200Dpi(on); }
    static bool saveInt(setting &s, const QString &key, int value) { return s.saveScanSetUiParamInt(key, value); }
    static bool saveBool(setting &s, const QString &key, bool value) { return s.saveScanSetUiParamBool(key, value); }
    static bool redisplay(setting &s) { return s.initScanSetUiShowComn(); }
    static void initLanguageShow(setting &s) { s.initLanguageShow(); }
    static void blackJpgRule(setting &s, bool showMsg) { s.checkIsSupportBlackJpg(showMsg); }
    static bool noOps(setting &s)
    {
        s.initSetUiShow();
        s.initHB7SetUiShow();
        return s.initScanSetUiShow() && s.checkIsOriSizeNewDuplex();
    }

    static int zone(setting &s, QPoint pt) { return s.CalCursorPos(pt, s.CalCursorCol(pt)); }
    static void refreshDPI(setting &s) { s.refreshDPI(); }
    using DpiFit = setting::DpiFit;
    static DpiFit fit(double dpi, QSize desktop, QSize current)
    {
        return setting::fitToScreen(dpi, desktop, current);
    }
    static void scaleChildren(setting &s, const QObject &obj, double x) { s.changeObjectSize(obj, x); }
};

#endif // SETTINGTESTACCESS_H
