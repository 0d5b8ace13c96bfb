/*
 * Gives tests a static window onto a settings panel: one-line readers of its fields and maps,
 * callers of its checks, init steps and canvas routines, and references through which a test sets
 * view state before driving the panel. No state is held between calls, and each function takes the
 * panel it works on. Two functions take none: make builds a new panel with no parent, which the
 * caller then owns, and fit calls the panel's static screen-fit rule. A few calls run several
 * steps in a fixed order, such as showPreview, which stores the file list before showing it.
 */
#ifndef SETTINGTESTACCESS_H
#define SETTINGTESTACCESS_H

// What the tests read and drive inside the settings panel.
#include "setting/setting.h"

#include <QMenu>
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
    // The two records handed to the panel, as the panel's own pointers.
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
    // Runs four init and check routines in this order. The result is true only when the last two
    // both return true, and because && stops early, the duplex-size check runs only after
    // initScanSetUiShow succeeds.
    static bool noOps(setting &s)
    {
        s.initSetUiShow();
        s.initHB7SetUiShow();
        return s.initScanSetUiShow() && s.checkIsOriSizeNewDuplex();
    }

    // Computes the column for the point first, then hands it with the point to CalCursorPos, whose
    // answer is the zone.
    static int zone(setting &s, QPoint pt) { return s.CalCursorPos(pt, s.CalCursorCol(pt)); }
    static void refreshDPI(setting &s) { s.refreshDPI(); }
    static void fitToDpi(setting &s, double dpi) { s.fitToDpi(dpi); }
    using DpiFit = setting::DpiFit;
    // Calls the panel's static rule, so a fit can be checked for any screen and window size
    // without building a panel.
    static DpiFit fit(double dpi, QSize desktop, QSize current)
    {
        return setting::fitToScreen(dpi, desktop, current);
    }
    static void scaleChildren(setting &s, const QObject &obj, double x) { s.changeObjectSize(obj, x); }

    // System tab.
    static QString picNamePrefix(const setting &s) { return s.strPicNamePrefix; }
    static bool allJpg(setting &s, int n) { return s.checkIsAllJpg(n); }
    static void exportLogs(setting &s, const QString &folder) { s.exportLogs(folder); }

    // Preview.
    static std::shared_ptr<KivScannerParam> previewRecord(setting &s)
    {
        // Builds the preview record from the panel's current state before returning it, so a call
        // made after setIsHB7 sees the new flag.
        s.initPreScanParam();
        return s.pScanParamPreview;
    }
    static bool hasPreviewRecord(const setting &s) { return s.pScanParamPreview != nullptr; }
    static void showPreview(setting &s, const QVector<QString> &files)
    {
        // Stores the list first, because showPrePic works from vecPreviewFiles.
        s.vecPreviewFiles = files;
        s.showPrePic();
    }
    static const QVector<QString> &previewFiles(const setting &s) { return s.vecPreviewFiles; }
    // Null while no preview is shown or after clearing.
    static const QPixmap *viewPixmap(const setting &s) { return s.viewPixmap.get(); }
    static const QImage &previewImage(const setting &s) { return s.imagePreview; }
    static double viewFactorW(const setting &s) { return s.dViewFactorW; }
    static double viewFactorH(const setting &s) { return s.dViewFactorH; }
    static int heiOutUp(const setting &s) { return s.heiOutUp; }
    static int heiOutDown(const setting &s) { return s.heiOutDown; }
    // Returned by reference, so a test can set the width-fit flag before a load and then see
    // whether the load changed it.
    static bool &widthFit(setting &s) { return s.bWidthFit; }
    static QRect &roiRect(setting &s) { return s.m_roiRect; }
    static Qt::MouseButtons dragButton(const setting &s) { return s.dragButton; }
    static QMenu *previewMenu(const setting &s) { return s.pPreviewMenu; }

    // Test tab and its region.
    static QString &testPicPath(setting &s) { return s.strTestPicPath; }
    // Null while no sample picture has loaded.
    static const QPixmap *testViewPixmap(const setting &s) { return s.testViewPixmap.get(); }
    static double testFactorW(const setting &s) { return s.dTestFactorW; }
    static double testFactorH(const setting &s) { return s.dTestFactorH; }
    static QRect roiRectTest(const setting &s) { return s.m_roiRectTest; }
    static QColor testFrameColour(const setting &s) { return s.colorTestFrame; }
};

#endif // SETTINGTESTACCESS_H
