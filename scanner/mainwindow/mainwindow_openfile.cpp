// Opening picture files from disk, and the page loaders nothing reaches.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "mainwindow/pageImage.h"
#include "mainwindow/pageReduction.h"
#include "picConvert/pictureReader.h"
#include "ui_mainwindow.h"

#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>

namespace {
// The code name of a picture opened from disk, the same in every language.
const QString kLocalCodeName = QStringLiteral("原始图");
constexpr int kDriveLetters = 26;
} // namespace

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

bool MainWindow::startImageProcLocal(QString path)
{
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
    qImageSrc = QImage();

    const QFileInfo info(path);
    strDstFileBaseName = info.baseName();
    dstFileSuffix = info.suffix();
    const QString fileName = info.fileName();
    enableRotationFor(dstFileSuffix);

    // Through the same reader as the pages of a scan: a page too large to
    // hold at full size is listed and shown reduced.
    picconv::PictureReader reader(path);
    if (!reader.open()) {
        QMessageBox::warning(nullptr, uiText.strWarn, uiText.strOpenPicFail);
        return false;
    }
    const QSize stored = reader.pageSize(0);
    iPicScale = kivpages::listedReduction(1, {stored}, true);
    matLocalPic = reader.readMatrix(0, iPicScale, picconv::PictureReader::Matrix::Colour);
    if (matLocalPic.empty()) {
        QMessageBox::warning(nullptr, uiText.strWarn, uiText.strOpenPicFail);
        return false;
    }
    // OpenCV reads every kind in BGR order; the page list holds RGB, whatever
    // the suffix's spelling.
    kivpages::swapRedBlue(matLocalPic);

    matCurPic = matLocalPic;
    getMatImages(matLocalPic, kLocalCodeName, fileName, 0, 0);
    listShowNames = {kLocalCodeName};

    QImage picture;
    if (wekCommon::isLoongarch()) {
        KIV_LOG_INFO("loongarch skip image load");
    } else {
        picture = reader.readImage(0, picconv::reductionToFit(stored, kivpages::kMaxShownPixels));
        if (picture.isNull()) {
            QMessageBox::warning(nullptr, uiText.strWarn,
                                 path + QLatin1Char(' ') + uiText.strOpenFailNotSupport);
            return false;
        }
        qImageSrc = picture;
    }
    listQImages[0] = picture;
    listCurNames[0] = fileName;
    listAdjustValues[0] = QStringLiteral("50;50");

    getListToShows();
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
