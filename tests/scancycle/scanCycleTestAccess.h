/*
 * Gives the scan-cycle tests reach into MainWindow's state and handlers through static methods,
 * each forwarding to one member or method. The reference-returning ones let a test set state a
 * scan reads, such as the output path set before clickScan, and read what the scan left behind.
 */
#ifndef SCANCYCLETESTACCESS_H
#define SCANCYCLETESTACCESS_H

// What the scan-cycle tests read and drive inside MainWindow.
#include "mainwindow/mainwindow.h"

#include <QFuture>
#include <QString>
#include <QTimer>
#include <QVector>

// Only a pointer to this type is handed out, so its definition is not needed here.
class formCacelScan;

class MainWindowScanTestAccess
{
public:
    // Dereferences pScanParam, so it may be called only once the window holds a scan record.
    static KivScannerParam &record(MainWindow &w) { return *w.pScanParam; }
    static QString &outPutPath(MainWindow &w) { return w.strOutPutPath; }
    static QString &appDir(MainWindow &w) { return w.strAppDir; }
    static QString &testMode(MainWindow &w) { return w.strTestMode; }
    static QString testCfgName(const MainWindow &w) { return w.strTestCfgName; }
    static QString &language(MainWindow &w) { return w.strLanguage; }
    static const stMainUiLanguageShow &texts(const MainWindow &w) { return w.uiText; }

    // scan call and result
    static void clickScan(MainWindow &w) { w.on_btnScan_clicked(); }
    static void result(MainWindow &w, const QVector<QString> &files) { w.getOutPutFilePath(files); }
    static QVector<QString> scanFiles(const MainWindow &w) { return w.vecScanFiles; }
    static QString lastOutFile(const MainWindow &w) { return w.strLastOutFile; }
    // documents and pictures from disk after a scan
    static void clickOfd(MainWindow &w) { w.on_btnOfd_clicked(); }
    static bool openFromDisk(MainWindow &w, const QString &path) { return w.startImageProcLocal(path); }
    // Sets the rectangle and its flag together, so the window sees the cut as set.
    static void setCut(MainWindow &w, const QRect &rect)
    {
        w.rectCut = rect;
        w.bCutRectSet = true;
    }
    static bool cutSet(const MainWindow &w) { return w.bCutRectSet; }
    static QTimer *progressTimer(const MainWindow &w) { return w.pProgressTimer; }
    static void stepOne(MainWindow &w) { w.stepOne(); }
    static int &idScanState(MainWindow &w) { return w.iIdScanState; }
    static int &manualDuplex(MainWindow &w) { return w.iManualDuplex; }
    static int &lastScanErr(MainWindow &w) { return w.iLastScanErr; }
    static int createFailCount(const MainWindow &w) { return w.iCreateFailCount; }
    // A QFuture copy shares the task's state, so a test can see whether the running scan has
    // finished.
    static QFuture<QVector<QString>> scanTask(const MainWindow &w) { return w.futureScan; }
    static int &closeScanWaitMs(MainWindow &w) { return w.iCloseScanWaitMs; }

    // continue answers and errors
    static void chooseResult(MainWindow &w, const QString &answer) { w.getUiChooseResult(answer); }
    static void errorMessage(MainWindow &w, const QString &text, int code) { w.slotShowScanErrMsgUi(text, code); }
    static void errorCode(MainWindow &w, const QString &device, const QString &error)
    {
        w.getScanErrorCode(device, error);
    }
    // References to the pointers themselves, so a test can replace or clear the cancel dialog and
    // timer.
    static formCacelScan *&cancelWait(MainWindow &w) { return w.pCancelWait; }
    static QTimer *&cancelTimer(MainWindow &w) { return w.pCancelTimer; }
};

#endif // SCANCYCLETESTACCESS_H
