#ifndef MAINWINDOWTESTACCESS_H
#define MAINWINDOWTESTACCESS_H

// What the tests read and drive inside MainWindow.
#include "mainwindow/mainwindow.h"

class QThread;
class thCreateOcr;

class MainWindowTestAccess
{
public:
    static const stMainUiLanguageShow &texts(const MainWindow &w) { return w.uiText; }
    static void checkConnectType(MainWindow &w, const QString &info) { w.checkConnectType(info); }
    static QString deviceInfo(const MainWindow &w) { return w.strDeviceInfo; }
    static QString connectType(const MainWindow &w) { return w.strConnectType; }
    static QString deviceIp(const MainWindow &w) { return w.strDeviceIp; }
    static QString deviceMac(const MainWindow &w) { return w.strDeviceMac; }
    static QString usbVid(const MainWindow &w) { return w.strUsbVid; }
    static QString usbPid(const MainWindow &w) { return w.strUsbPid; }
    static void setAppDir(MainWindow &w, const QString &dir) { w.strAppDir = dir; }
    static void initUiShow(MainWindow &w) { w.initUiShow(); }
    static QThread *ocrThread(const MainWindow &w) { return w.pOcrThread; }
    static thCreateOcr *ocrWorker(const MainWindow &w) { return w.pCreateOcr; }
    static const KivScannerParam *scanParam(const MainWindow &w) { return w.pScanParam; }
    static const KivScannerParam *scanParamCh(const MainWindow &w) { return w.pScanParamCh; }
};

#endif // MAINWINDOWTESTACCESS_H
