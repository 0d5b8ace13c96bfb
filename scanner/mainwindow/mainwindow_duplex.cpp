// Manual duplex scans: the front pass, the reverse-side prompt, the reverse
// pass and their merge into one PDF.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "picConvert/tiffCovert.h"

#include <QFileInfo>

#include <algorithm>

void MainWindow::slotGetSetUiScanMaual(bool bDo, QString strFileFormat)
{
    KIV_LOG_INFO("manual duplex switch {} format {}", bDo, strFileFormat);
    if (bDo) {
        iManualDuplex = 1;
        return;
    }
    // The passes are scanned as pictures: a PDF job gets its format back.
    if (iManualDuplex > 0 && strFileFormat == QLatin1String("pdf") && pScanParam)
        pScanParam->FileFormat = strFileFormat;
    iManualDuplex = 0;
}

void MainWindow::slotGetScanDoblueMaualTips(bool bDo)
{
    iManualDuplex = bDo ? 1 : 0;
}

void MainWindow::manualDuplexStep()
{
    if (iManualDuplex == 1) {
        if (!scanTipsPrompt(uiText.strPutReverse)) {
            // As after an empty result: the job starts again with the front.
            vecManualFirstFiles.clear();
            vecManualSecondFiles.clear();
            return;
        }
        vecManualFirstFiles = vecScanFiles;
        iManualDuplex = 2;
        startScanTimer();
    } else if (iManualDuplex == 2) {
        vecManualSecondFiles = vecScanFiles;
        manualDuplexMerge();
    } else {
        vecManualFirstFiles.clear();
        vecManualSecondFiles.clear();
    }
}

QVector<QString> MainWindow::duplexPageOrder(const QVector<QString> &front, const QVector<QString> &reverse)
{
    // The turned stack comes back last sheet first.
    QVector<QString> pages;
    const int paired = std::min(front.size(), reverse.size());
    for (int i = 0; i < paired; ++i) {
        pages.append(front.at(i));
        pages.append(reverse.at(reverse.size() - 1 - i));
    }
    for (int i = paired; i < front.size(); ++i)
        pages.append(front.at(i));
    for (int i = paired; i < reverse.size(); ++i)
        pages.append(reverse.at(reverse.size() - 1 - i));
    return pages;
}

bool MainWindow::manualDuplexMerge()
{
    if (vecManualFirstFiles.size() != vecManualSecondFiles.size())
        KIV_LOG_WARN("manual duplex passes differ: {} front, {} reverse", vecManualFirstFiles.size(),
                     vecManualSecondFiles.size());
    const QVector<QString> pages = duplexPageOrder(vecManualFirstFiles, vecManualSecondFiles);
    vecManualFirstFiles.clear();
    vecManualSecondFiles.clear();
    if (iManualDuplex > 0)
        iManualDuplex = 1;
    if (pages.isEmpty())
        return false;

    QString pdfPath;
    tiffCovert converter;
    const bool merged = converter.picToPdf(pages, pdfPath, pScanParam->OriginalSize);
    if (merged) {
        KIV_LOG_INFO("manual duplex merged into {}", pdfPath);
        wekCommon::delFiles(pages);
        // The counted pictures of both passes are gone into the PDF.
        for (const QString &page : pages)
            emit sigSetScanCounts(QFileInfo(page).suffix(), false);
        vecScanFiles = QVector<QString>{pdfPath};
    } else {
        // The pictures stay and are shown: nothing names a missing PDF.
        KIV_LOG_WARN("manual duplex merge failed, the pictures stay");
        vecScanFiles = pages;
    }
    strLastOutFile = vecScanFiles.first();
    startImageProc(strLastOutFile);
    return merged;
}
