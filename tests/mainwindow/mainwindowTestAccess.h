/*
 * Gives tests static access to MainWindow members and methods, each function forwarding to exactly
 * one of them with no logic of its own. Many accessors return non-const references, so a test can
 * overwrite state such as the scan files, last output file or output path before calling a slot
 * directly, as OcrClickTest does. The groups follow the window's areas: device text and connection
 * parsing, scan results and picture adjustment, device state, configuration, frameless geometry,
 * and push scan with its heartbeat.
 */
#ifndef MAINWINDOWTESTACCESS_H
#define MAINWINDOWTESTACCESS_H

// What the tests read and drive inside MainWindow.
#include "mainwindow/mainwindow.h"

#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QTimer>
#include <QVector>

// Forward declarations suffice because only pointers to these types are returned. A test that uses
// one includes its full header, as the close test does with thCreateOcr.h.
class KivMfpGetDeviceStateResult;
class QTcpServer;
class QThread;
class formShowPushScanRet;
class framelessWindow;
class kivPixItem;
class protocolClient;
class pushScanRecvFile;
class thCreateOcr;
class thTcpHeart;

class MainWindowTestAccess
{
public:
    // Returns a reference into the window, usable only while the window lives.
    static const stMainUiLanguageShow &texts(const MainWindow &w) { return w.uiText; }
    static void checkConnectType(MainWindow &w, const QString &info) { w.checkConnectType(info); }
    static QString deviceInfo(const MainWindow &w) { return w.strDeviceInfo; }
    static QString connectType(const MainWindow &w) { return w.strConnectType; }
    static QString deviceIp(const MainWindow &w) { return w.strDeviceIp; }
    static QString deviceMac(const MainWindow &w) { return w.strDeviceMac; }
    static QString usbVid(const MainWindow &w) { return w.strUsbVid; }
    static QString usbPid(const MainWindow &w) { return w.strUsbPid; }
    // Plain assignment, with no check that dir exists.
    static void setAppDir(MainWindow &w, const QString &dir) { w.strAppDir = dir; }
    static void initUiShow(MainWindow &w) { w.initUiShow(); }
    // Return the stored pointers as they are. A test checks for null before use, as the close test
    // does with ocrThread.
    static QThread *ocrThread(const MainWindow &w) { return w.pOcrThread; }
    static thCreateOcr *ocrWorker(const MainWindow &w) { return w.pCreateOcr; }
    // last scan, documents and the picture adjustment
    static QString &lastOutFile(MainWindow &w) { return w.strLastOutFile; }
    // Non-const reference: OcrClickTest::scanned replaces the whole vector, and lastOutFile with
    // it, to stage a scan without a device.
    static QVector<QString> &scanFiles(MainWindow &w) { return w.vecScanFiles; }
    static QString &outPutPath(MainWindow &w) { return w.strOutPutPath; }
    static bool isCreatingOcr(const MainWindow &w) { return w.bIsCreatingOcr; }
    // Reports only whether the wait-box pointer is set, not whether the box is visible.
    static bool hasOcrWaitBox(const MainWindow &w) { return w.pOcrWaitBox != nullptr; }
    static picThread &picWorker(MainWindow &w) { return w.picTask; }
    static int &picProcType(MainWindow &w) { return w.iPicProcType; }
    static QList<cv::Mat> &pageMats(MainWindow &w) { return w.listPreImagesMats; }
    // The scan's files into the page list, as the scan-result handling does.
    static bool loadPages(MainWindow &w) { return w.startImageProc(w.strLastOutFile); }
    static bool openFromDisk(MainWindow &w, const QString &path) { return w.startImageProcLocal(path); }
    static QList<QString> &imageNames(MainWindow &w) { return w.listImageNames; }
    static QList<QString> &curNames(MainWindow &w) { return w.listCurNames; }
    static QList<QImage> &adjustedImages(MainWindow &w) { return w.listQImages; }
    static QList<QString> &adjustValues(MainWindow &w) { return w.listAdjustValues; }
    static int &curPageIndex(MainWindow &w) { return w.iCurPageIndex; }
    static QImage &shownImage(MainWindow &w) { return w.qImageSrc; }
    // Reference to the pointer itself, so a test can replace or null the scene, or the item below,
    // that the window holds.
    static QGraphicsScene *&scene(MainWindow &w) { return w.pScene; }
    static kivPixItem *&pixItem(MainWindow &w) { return w.pPixItem; }
    static void showTableView(MainWindow &w, const cv::Mat &mat, const QString &code, const QString &name)
    {
        // The method's last argument is always passed as 0 here.
        w.showTableView(mat, code, name, 0);
    }
    // The wiring the program leaves out: adjusted pictures reach the window.
    static void showAdjustedPictures(MainWindow &w)
    {
        // Each call adds another connection, because Qt does not drop duplicates without
        // Qt::UniqueConnection. Calling it twice delivers every adjusted picture twice.
        QObject::connect(&w.picTask, &picThread::ShowPicInDebugDlg, &w, &MainWindow::recvShowPicSignal);
    }
    // Const pointers, so tests can read the scan parameters through these but not change them.
    static const KivScannerParam *scanParam(const MainWindow &w) { return w.pScanParam; }
    static const KivScannerParam *scanParamCh(const MainWindow &w) { return w.pScanParamCh; }

    // Device state and the window's small commands.
    static void getScanStatusAll(MainWindow &w, KivMfpGetDeviceStateResult *kiv, bool restart = false)
    {
        w.getScanStatusAll(kiv, restart);
    }
    static void getDeviceType(MainWindow &w, const QString &type, int traySelect)
    {
        w.getDeviceType(type, traySelect);
    }
    static void getScanTime(MainWindow &w, int size, const QString &start, const QString &end, qlonglong ms)
    {
        w.getScanTime(size, start, end, ms);
    }
    static void showScanContinueUi(MainWindow &w) { w.showScanContinueUi(); }
    // These four are static members of MainWindow and need no window. Each takes the same tray
    // pages, code and description and returns the text built from them.
    static QString errDescEn(const TrayCurPages &t, int e, const QString &d) { return MainWindow::GetDeviceErrDescEn(t, e, d); }
    static QString errDescRu(const TrayCurPages &t, int e, const QString &d) { return MainWindow::GetDeviceErrDescRussian(t, e, d); }
    static QString errDescZh(const TrayCurPages &t, int e, const QString &d) { return MainWindow::GetDeviceErrDesc(t, e, d); }
    static QString errDescWz(const TrayCurPages &t, int e, const QString &d) { return MainWindow::GetDeviceErrDescWz(t, e, d); }
    static QString paperName(MainWindow &w, const QString &word) { return w.GetSnmpPaperSizeName(word); }
    static bool deviceAnswered(const MainWindow &w) { return w.bDeviceTypeGot; }

    // Configuration.
    static QString outPutPath(const MainWindow &w) { return w.strOutPutPath; }
    static QString tempScanPath(const MainWindow &w) { return w.strTempScanPath; }
    static QString portChoice(const MainWindow &w) { return w.strPortChoice; }
    static QString openPushScan(const MainWindow &w) { return w.strOpenPushScan; }
    static QString testCfgName(const MainWindow &w) { return w.strTestCfgName; }
    static QString testOutPicName(const MainWindow &w) { return w.strTestOutPicName; }
    static int idScanState(const MainWindow &w) { return w.iIdScanState; }
    static bool resetIniScanSetCfg(MainWindow &w) { return w.resetIniScanSetCfg(); }
    static protocolClient *protocol(const MainWindow &w) { return w.pProtocol; }

    // Frameless behaviour.
    static framelessWindow *frameless(const MainWindow &w) { return w.pFrameless; }
    // The column is computed from p first, then passed with p into CalCursorPos. The int it
    // returns is handed back unchanged.
    static int zoneAt(MainWindow &w, const QPoint &p) { return w.CalCursorPos(p, w.CalCursorCol(p)); }
    static void changeObjectSize(MainWindow &w, const QObject &obj, double x, double y)
    {
        w.changeObjectSize(obj, x, y);
    }

    // Push scan and the heartbeat.
    static void startUpTick(MainWindow &w) { w.slotInitTcpHeart(); }
    static bool hasStartTimer(const MainWindow &w) { return w.pStartTimer != nullptr; }
    // The pointer is reset after delete so that the window, and hasStartTimer, see no timer.
    // Without the reset the window would keep a dangling pointer.
    static void dropStartTimer(MainWindow &w)
    {
        delete w.pStartTimer;
        w.pStartTimer = nullptr;
    }
    // Plain assignment of the stored word.
    static void setOpenPushScan(MainWindow &w, const QString &value) { w.strOpenPushScan = value; }
    static void pushScan(MainWindow &w, bool on) { w.slotPushScan(on); }
    static void tcpHeartRet(MainWindow &w, bool work, bool showUi) { w.slotTcpHeartRet(work, showUi); }
    static bool isPushScan(const MainWindow &w) { return w.bIsPushScan; }
    static QTcpServer *pushServer(const MainWindow &w) { return w.pPushServer; }
    static quint16 pushPort(const MainWindow &w) { return w.usPushPort; }
    static QThread *heartThread(const MainWindow &w) { return w.pHeartThread; }
    static thTcpHeart *heartWorker(const MainWindow &w) { return w.pTcpHeart; }
    static int heartConnect(const MainWindow &w) { return w.iHeartConnect; }
    static pushScanRecvFile *pushRecv(const MainWindow &w) { return w.pPushRecv; }
    static formShowPushScanRet *pushResults(const MainWindow &w) { return w.pPushScanRet; }
};

#endif // MAINWINDOWTESTACCESS_H
