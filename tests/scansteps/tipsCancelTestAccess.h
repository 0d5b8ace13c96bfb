/*
 * Exposes MainWindow's ID-card scan, manual duplex and cancel state and steps to tests through
 * static functions that take the window. Most ID-card and duplex accessors return references, so a
 * test can set fields before calling a step and read them after. The cancel accessors mostly
 * return copies or pointers, so they only observe. setCancelIntervals writes three timing fields
 * in one call.
 */
#ifndef TIPSCANCELTESTACCESS_H
#define TIPSCANCELTESTACCESS_H

// What the ID-card, manual duplex and cancel tests read and drive inside
// MainWindow.
#include "mainwindow/mainwindow.h"

#include <QTimer>

// A declaration is enough here because cancelWait only passes the pointer through.
class formCacelScan;

class MainWindowTipsCancelTestAccess
{
public:
    // ID-card and manual duplex
    static int &idScanState(MainWindow &w) { return w.iIdScanState; }
    static int &manualDuplex(MainWindow &w) { return w.iManualDuplex; }
    static QVector<QString> &scanFiles(MainWindow &w) { return w.vecScanFiles; }
    static QVector<QString> &firstPass(MainWindow &w) { return w.vecManualFirstFiles; }
    static QVector<QString> &secondPass(MainWindow &w) { return w.vecManualSecondFiles; }
    static QString &lastOutFile(MainWindow &w) { return w.strLastOutFile; }
    static QString &outPutPath(MainWindow &w) { return w.strOutPutPath; }
    static QString &idFrontFile(MainWindow &w) { return w.strIdFrontFile; }
    static KivScannerParam *scanParam(MainWindow &w) { return w.pScanParam; }
    static const stMainUiLanguageShow &texts(const MainWindow &w) { return w.uiText; }
    static bool prompt(MainWindow &w, const QString &text) { return w.scanTipsPrompt(text); }
    static bool frontStep(MainWindow &w) { return w.idScanFrontStep(); }
    static void secondScan(MainWindow &w) { w.slotIDScanDoSencondScan(); }
    static bool join(MainWindow &w) { return w.idScanjpgCovert(); }
    static void idScanSwitch(MainWindow &w, bool on) { w.slotIDScan(on); }
    static void duplexStep(MainWindow &w) { w.manualDuplexStep(); }
    static bool merge(MainWindow &w) { return w.manualDuplexMerge(); }
    // Static on MainWindow, so page order can be checked without a window or scanned files.
    static QVector<QString> pageOrder(const QVector<QString> &f, const QVector<QString> &r)
    {
        return MainWindow::duplexPageOrder(f, r);
    }
    static void duplexSwitch(MainWindow &w, bool on, const QString &format) { w.slotGetSetUiScanMaual(on, format); }
    static void duplexTips(MainWindow &w, bool on) { w.slotGetScanDoblueMaualTips(on); }

    // cancel
    static void clickCancel(MainWindow &w) { w.on_btnCancelScan_clicked(); }
    static void cancelQuit(MainWindow &w, bool stop) { w.slotCacelScanQuit(stop); }
    // Returns the pointer as stored, so a null result shows no cancel timer exists at that moment.
    static QTimer *cancelTimer(const MainWindow &w) { return w.pCancelTimer; }
    static formCacelScan *cancelWait(const MainWindow &w) { return w.pCancelWait; }
    static int cancelFails(const MainWindow &w) { return w.iCancelFailCount; }
    static int cancelTicks(const MainWindow &w) { return w.iCancelTicks; }
    static bool attemptRunning(const MainWindow &w) { return w.bCancelAttemptRunning; }
    // Unlike the other cancel accessors this is a writable reference, so a test can choose the
    // link kind before cancelling.
    static QString &connectType(MainWindow &w) { return w.strConnectType; }
    // Overwrites the network, feeder and other-link cancel intervals together, so a test can set
    // them all before clicking cancel.
    static void setCancelIntervals(MainWindow &w, int net, int feeder, int other)
    {
        w.iCancelNetMs = net;
        w.iCancelFeederMs = feeder;
        w.iCancelOtherLinkMs = other;
    }
};

#endif // TIPSCANCELTESTACCESS_H
