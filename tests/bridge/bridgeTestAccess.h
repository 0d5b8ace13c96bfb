/*
 * Exposes private state and helpers of MainWindow to the connection-change and settings-bridge
 * tests through static functions that take the window by reference. Most getters return values or
 * raw pointers. deviceTypeGot and cutRectSet return references, so a test can set those flags
 * before calling code that reads them. The other functions call the window's own slots and helpers
 * directly, the way a signal would.
 */
#ifndef BRIDGETESTACCESS_H
#define BRIDGETESTACCESS_H

// What the connection-change and settings-bridge tests read and drive
// inside MainWindow.
#include "mainwindow/mainwindow.h"
#include "../support/qtPrinters.h"

class linuxUsbHotPlug;
class pushScanRecvFile;

class MainWindowBridgeTestAccess
{
public:
    // connection changes and USB hot-plug
    static bool changeDevice(MainWindow &w, const QString &useType, const QString &type, const QString &oriInfos,
                             const QString &showInfos)
    {
        // Returns the slot's result, which the connection-change tests expect to be true for each
        // accepted device.
        return w.slotGetPortUiResult(useType, type, oriInfos, showInfos);
    }
    // nullptr while no libusb device has been chosen, as the connection-change tests check.
    static linuxUsbHotPlug *monitor(const MainWindow &w) { return w.pUsbHotPlug; }
    static bool usbRegistered(const MainWindow &w) { return w.bUsbRegistered; }
    static int watchedVid(const MainWindow &w) { return w.iUsbWatchVid; }
    static int watchedPid(const MainWindow &w) { return w.iUsbWatchPid; }
    // A mutable reference, so tests can force the flag before calling slots that branch on it.
    static bool &deviceTypeGot(MainWindow &w) { return w.bDeviceTypeGot; }
    static QString deviceIp(const MainWindow &w) { return w.strDeviceIp; }
    static QString deviceInfo(const MainWindow &w) { return w.strDeviceInfo; }
    static QString connectType(const MainWindow &w) { return w.strConnectType; }
    static void registerUsbDevice(MainWindow &w) { w.registerUsbDevice(); }
    static void initWinUsb(MainWindow &w) { w.slotInitWinUsb(); }
    static void initWinUsbCheck(MainWindow &w) { w.slotInitWinUsbCheck(); }
    static void wakeOnLAN(MainWindow &w, const QString &mac) { w.wakeOnLAN(mac); }

    // settings-panel bridge
    static KivScannerParam *scanParam(const MainWindow &w) { return w.pScanParam; }
    static KivScannerParam *scanParamCh(const MainWindow &w) { return w.pScanParamCh; }
    static bool scanSetReceived(const MainWindow &w) { return w.bScanSetReceived; }
    static void getScanerSetting(MainWindow &w, KivScannerParam *param, KivScannerParam *paramCh)
    {
        w.getScanerSetting(param, paramCh);
    }
    static void getCutSize(MainWindow &w, const QRect &rect, const QSize &size) { w.getCutSize(rect, size); }
    // A mutable reference, like deviceTypeGot.
    static bool &cutRectSet(MainWindow &w) { return w.bCutRectSet; }
    static QRect rectCut(const MainWindow &w) { return w.rectCut; }
    static QSize sizeCutPreview(const MainWindow &w) { return w.sizeCutPreview; }
    static QString picNamePrefix(const MainWindow &w) { return w.strPicNamePrefix; }
    static PicNameInfos picNameInfos(const MainWindow &w) { return w.picNameInfos; }
    static QString testMode(const MainWindow &w) { return w.strTestMode; }
    static bool refuseBadPdfPassword(MainWindow &w) { return w.refuseBadPdfPassword(); }
    // Plain pointer assignment: the receiver held before is neither deleted nor disconnected here.
    static void setPushReceiver(MainWindow &w, pushScanRecvFile *receiver) { w.pPushRecv = receiver; }
};

#endif // BRIDGETESTACCESS_H
