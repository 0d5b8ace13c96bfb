// Opening picture files from disk, and the page loaders nothing reaches.
#include "mainwindow.h"
#include "common/windowJob.h"

#include "common/kivLog.h"
#include "common/pictureGuard.h"
#include "common/wekcommon.h"
#include "kivPixItem.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "mainwindow/scanPages.h"
#include "picConvert/pictureReader.h"
#include "testSeam.h"
#include "ui_mainwindow.h"

#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QMessageBox>
#include <new>

namespace {
// The code name of a picture opened from disk, the same in every language.
const QString kLocalCodeName = QStringLiteral("原始图");
constexpr int kDriveLetters = 26;

// A picture opened from disk, decoded through the same reader as the pages
// of a scan: a page too large to hold at full size is listed and shown
// reduced.
struct LocalPicture
{
    QSize stored;     // its size in the file
    QSize shown;      // that size as the matrix holds the page
    int factor = 1;   // the matrix's reduction
    cv::Mat matrix;   // RGB order; empty when the file does not read
    bool tooLarge = false; // refused as too large to read
    QImage picture;   // what the thumbnail and the viewer show
};

// True once the decodes have run, whatever they gave; a decode that ran out
// of memory throws std::bad_alloc, however the decoder told it.
bool readLocalPicture(const QString &path, bool qtPicture, LocalPicture *local)
{
    picconv::PictureReader reader(path);
    reader.setPageNeed(picconv::PageNeed::Reduced);
    if (!reader.open()) {
        local->tooLarge = reader.tooLarge();
        return true;
    }
    local->stored = reader.pageSize(0);
    local->shown = reader.uprightSize(0);
    // The reader reduces further where the decoder's own memory asks it.
    local->factor = reader.readFactor(0, kivpages::listedReduction(1, {local->stored}, true));
    testSeam::injectAllocationFailure("openfile");
    local->matrix = reader.readMatrix(0, local->factor, picconv::PictureReader::Matrix::Colour);
    if (local->matrix.empty() && reader.memoryFailure())
        throw std::bad_alloc();
    local->tooLarge = local->matrix.empty() && reader.tooLarge();
    if (local->matrix.empty())
        return true;
    // OpenCV reads every kind in BGR order; the page list holds RGB, whatever
    // the suffix's spelling.
    kivpages::swapRedBlue(local->matrix);
    if (qtPicture) {
        testSeam::injectAllocationFailure("openfile");
        local->picture = reader.readImage(0, picconv::reductionToFit(local->stored, kivpages::kMaxShownPixels));
        if (local->picture.isNull() && reader.memoryFailure())
            throw std::bad_alloc();
        local->tooLarge = local->picture.isNull() && reader.tooLarge();
    }
    return true;
}
} // namespace

// Releases what the viewer holds of the shown page (its scene, pixmap and, for
// a scanned page, its picture and working copy, all made again from the page
// list when it is shown). True when a page was shown.
bool MainWindow::dropShownPage()
{
    if (!pPixItem)
        return false;
    delete pPixItem;
    pPixItem = nullptr;
    delete pScene;
    pScene = nullptr;
    pixmapSrc = QPixmap();
    if (!bLocalPic) {
        qImageSrc = QImage();
        matCurPic.release();
    }
    return true;
}

void MainWindow::showCurrentPageAgain()
{
    const int i = iCurPageIndex;
    if (i < 0 || i >= listPreImagesMats.size() || i >= listImageNames.size() || i >= listCodeNames.size())
        return;
    showItemImage(listPreImagesMats.at(i), listImageNames.at(i), listCodeNames.at(i));
}

void MainWindow::on_btnOpenFile_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("open image file"), QStringLiteral("./"),
        tr("Image files(*.bmp *.jpg *.jpeg *.pbm *.pgm *.png *.ppm *.xbm *.xpm *.tiff *.tif);;All files (*.*)"));
    if (path.isEmpty()) {
        QMessageBox::warning(this, uiText.strWarn, uiText.strOpenPicFail);
        return;
    }
    startImageProcLocal(path);
}

bool MainWindow::slotSaveDpi1200Pic()
{
    return true;
}

bool MainWindow::startImageProcUseTh(QString path)
{
    return loadPageSet(path, true);
}

void MainWindow::warnUnlessClosed(const QString &text)
{
    // A decode holds the window's thread; a close that came meanwhile ends
    // the program rather than wait behind a box.
    if (windowJob::closeCameMeanwhile()) {
        KIV_LOG_INFO("no box after the close: {}", text);
        return;
    }
    QMessageBox::warning(nullptr, uiText.strWarn, text);
}

bool MainWindow::startImageProcLocal(QString path)
{
    // Decoded before the page set changes: a decode that runs out of memory
    // leaves the pages listed as they were, while a file that does not read
    // empties the page set, with its box. The shown page's copies go first,
    // so that the old view and the new page are not held together; the page
    // is shown again when the new one cannot be had.
    const bool qtPicture = !wekCommon::isLoongarch();
    const bool wasShown = dropShownPage();
    LocalPicture local;
    if (!kivguard::guarded("open from disk", [&] { return readLocalPicture(path, qtPicture, &local); })) {
        if (wasShown)
            showCurrentPageAgain();
        warnUnlessClosed(uiText.strOpenPicFail);
        return false;
    }

    clearAllPic();
    strLocalPicPath = path;
    bLocalPic = true;
    vecScanFiles.clear();
    listPreImagesMats.clear();
    listShowNames.clear();
    listCodeNames.clear();
    listImageNames.clear();
    listQImages.clear();
    listCurNames.clear();
    listAdjustValues.clear();
    vecPageSizes.clear();
    qImageSrc = QImage();

    const QFileInfo info(path);
    strDstFileBaseName = info.baseName();
    dstFileSuffix = info.suffix();
    const QString fileName = info.fileName();
    enableRotationFor(dstFileSuffix);

    if (local.matrix.empty()) {
        warnUnlessClosed(
                             local.tooLarge ? failureDetail(uiText.strPicTooLarge, path) : uiText.strOpenPicFail);
        return false;
    }
    iPicScale = local.factor;
    bool listed = kivguard::guarded("open from disk", [&] {
        matLocalPic = local.matrix;
        matCurPic = matLocalPic;
        vecPageSizes = {local.shown};
        getMatImages(matLocalPic, kLocalCodeName, fileName, 0, 0);
        listShowNames = {kLocalCodeName};
        return true;
    });
    if (listed && qtPicture && local.picture.isNull()) {
        warnUnlessClosed(
                             local.tooLarge ? failureDetail(uiText.strPicTooLarge, path)
                                            : path + QLatin1Char(' ') + uiText.strOpenFailNotSupport);
        return false;
    }
    if (!qtPicture)
        KIV_LOG_INFO("loongarch skip image load");
    listed = listed && kivguard::guarded("open from disk", [&] {
        qImageSrc = local.picture;
        listQImages[0] = local.picture;
        listCurNames[0] = fileName;
        listAdjustValues[0] = QStringLiteral("50;50");
        getListToShows();
        return true;
    });
    if (!listed) {
        keepListedPages(0);
        matLocalPic.release();
        matCurPic.release();
        qImageSrc = QImage();
        warnUnlessClosed(uiText.strOpenPicFail);
        return false;
    }
    bNeedSave = true;
    strSaveDir.clear();
    return true;
}

void MainWindow::waitForReadPicFinish(const QFuture<bool> &future)
{
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!watcher.isFinished())
        loop.exec();

    const bool loaded = future.resultCount() > 0 && future.result();
    KIV_LOG_INFO("thread finish do show pic {}", loaded);
    for (int i = 0; i < listPreImagesMats.size(); ++i)
        getListToShows(i);
    ui->btnScan->setEnabled(true);
    ui->btnScan->setText(uiText.strScan);
    ui->progressBarScan->setValue(ui->progressBarScan->maximum());
}

bool MainWindow::bThreadDoCovertPic()
{
    qDebug() << "do nothing";
    return true;
}

bool MainWindow::resizePic(QString src, QString dst, QString suffix)
{
    Q_UNUSED(src);
    Q_UNUSED(dst);
    Q_UNUSED(suffix);
    qDebug() << "do nothing";
    return true;
}

char MainWindow::firstDriveFromMask(unsigned long mask)
{
    int bit = 0;
    for (; bit < kDriveLetters; ++bit) {
        if (mask & (1UL << bit))
            break;
    }
    return static_cast<char>('A' + bit);
}
