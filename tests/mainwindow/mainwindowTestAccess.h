#ifndef MAINWINDOWTESTACCESS_H
#define MAINWINDOWTESTACCESS_H

// What the tests read and drive inside MainWindow.
#include "mainwindow/mainwindow.h"

#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QVector>

class QThread;
class kivPixItem;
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
    // last scan, documents and the picture adjustment
    static QString &lastOutFile(MainWindow &w) { return w.strLastOutFile; }
    static QVector<QString> &scanFiles(MainWindow &w) { return w.vecScanFiles; }
    static QString &outPutPath(MainWindow &w) { return w.strOutPutPath; }
    static bool isCreatingOcr(const MainWindow &w) { return w.bIsCreatingOcr; }
    static bool hasOcrWaitBox(const MainWindow &w) { return w.pOcrWaitBox != nullptr; }
    static picThread &picWorker(MainWindow &w) { return w.picTask; }
    static int &picProcType(MainWindow &w) { return w.iPicProcType; }
    static QList<cv::Mat> &pageMats(MainWindow &w) { return w.listPreImagesMats; }
    static QList<QString> &imageNames(MainWindow &w) { return w.listImageNames; }
    static QList<QString> &curNames(MainWindow &w) { return w.listCurNames; }
    static QList<QImage> &adjustedImages(MainWindow &w) { return w.listQImages; }
    static QList<QString> &adjustValues(MainWindow &w) { return w.listAdjustValues; }
    static int &curPageIndex(MainWindow &w) { return w.iCurPageIndex; }
    static QImage &shownImage(MainWindow &w) { return w.qImageSrc; }
    static QGraphicsScene *&scene(MainWindow &w) { return w.pScene; }
    static kivPixItem *&pixItem(MainWindow &w) { return w.pPixItem; }
    // The wiring the program leaves out: adjusted pictures reach the window.
    static void showAdjustedPictures(MainWindow &w)
    {
        QObject::connect(&w.picTask, &picThread::ShowPicInDebugDlg, &w, &MainWindow::recvShowPicSignal);
    }
    static const KivScannerParam *scanParam(const MainWindow &w) { return w.pScanParam; }
    static const KivScannerParam *scanParamCh(const MainWindow &w) { return w.pScanParamCh; }
};

#endif // MAINWINDOWTESTACCESS_H
